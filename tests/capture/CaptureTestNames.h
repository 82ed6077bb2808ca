#pragma once
// A private namespace of block names per test, so tests never meet the
// block of a real capture service or of another test.
#include "CaptureNames.h"
#include <QByteArray>
#include <unistd.h>

namespace zarnel::test {

inline QByteArray privateSuffix()
{
    static int counter = 0;
    return "-test" + QByteArray::number(::getpid()) + "-" + QByteArray::number(++counter);
}

inline CaptureNames privateNames() { return captureNames(privateSuffix()); }

} // namespace zarnel::test
