#pragma once
// Names and sizes of the capture block, binding on plix and the capture
// service alike, and the little-endian header fields read in place.
#include <QtGlobal>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace zarnel {

inline constexpr int kSlotCount = 16384;
inline constexpr int kSlotSize = 1558;
inline constexpr int kHeaderSize = 12;
inline constexpr std::size_t kBlockSize = std::size_t(kHeaderSize) + std::size_t(kSlotCount) * kSlotSize;
static_assert(kBlockSize == 25526284);

// The header is three little-endian 32-bit integers shared with another
// process; on a little-endian host they can be read in place.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the capture block layout assumes a little-endian host");

struct CaptureHeader {
    qint32 Count;
    qint32 ReadIndex;
    qint32 WriteIndex;
};
static_assert(sizeof(CaptureHeader) == kHeaderSize);

// Header fields are read by one process while the other writes them, so
// every access goes through an atomic reference.
inline qint32 loadField(const qint32& f)
{
    return std::atomic_ref<qint32>(const_cast<qint32&>(f)).load(std::memory_order_acquire);
}
inline void storeField(qint32& f, qint32 v)
{
    std::atomic_ref<qint32>(f).store(v, std::memory_order_release);
}

// Slot k, 1 to kSlotCount; nullptr for any other k.
inline uchar* slotAddress(void* block, int k)
{
    if (!block || k < 1 || k > kSlotCount)
        return nullptr;
    return static_cast<uchar*>(block) + kHeaderSize + std::size_t(k - 1) * kSlotSize;
}

inline int nextSlot(int k) { return k >= kSlotCount ? 1 : k + 1; }

} // namespace zarnel
