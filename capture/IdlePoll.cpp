#include "IdlePoll.h"
#include "CaptureUi.h"
#include "MessageHandler.h"
#include "tmap.h"
#include <cstring>
#include <exception>

namespace zarnel {

void copyMessage(const uchar* slot, MessageCopy& copy)
{
    const int length = slot[3] | (slot[4] << 8);
    copy.size = std::min(length + 6, kSlotSize);
    std::memcpy(copy.bytes.data(), slot, std::size_t(copy.size));
}

bool IdlePoll::step(bool captureActive)
{
    CaptureHeader* h = block_.Header();
    const qint32 count = h ? loadField(h->Count) : 0;
    ui_.setStatusText(QStringLiteral("Registros aguardando processamento: ") + QString::number(count));
    if (!h || !captureActive || count <= 0 || handler_.state().Busy)
        return false;

    int i = loadField(h->ReadIndex);
    if (i < 1 || i > kSlotCount)
        i = 1; // a header out of range must not send the read outside the block
    copyMessage(block_.Slot(i), copy_);

    block_.Lock();
    storeField(h->Count, loadField(h->Count) - 1);
    block_.Unlock();
    storeField(h->ReadIndex, nextSlot(i));

    try {
        handler_.handleMessage(copy_.message());
    } catch (const std::exception& e) {
        ui_.reportError(QString::fromUtf8(e.what()));
    }
    return true;
}

} // namespace zarnel
