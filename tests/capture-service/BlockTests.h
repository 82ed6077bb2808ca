#pragma once
// The tests read what a service wrote into its block as text, one line per
// test: "sent 1 p3 g1 a7 i4 15/3/2024: 0:0/0 1:10/1890 2:10/1210" (each record
// as sensor:metres/ms) or "discarded 2 p3 g1 a7 i4 15/3/2024: 0:0/0".
#include "ServiceBlock.h"
#include <QStringList>

namespace zarnel::test {

// The messages from slot `from` up to the block's write index, as tests.
// Nothing is taken out of the ring. view: the block's start (its header).
QStringList testsInBlock(const CaptureHeader* view, int from = 1);
inline QStringList testsInBlock(const ServiceBlock& block, int from = 1)
{
    return block.isOpen() ? testsInBlock(block.header(), from) : QStringList();
}
// Today, as the lines write it.
QString todayText();

} // namespace zarnel::test
