#pragma once
// The rows of a table read so far, kept by key in segments: the rows one
// block read brought in form one segment, and when the cache holds more
// rows than its limit the least recently used segments leave whole. A grid
// scrolling over a million rows keeps only the screens around it.
#include "Record.h"
#include <array>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarnel {

class RowCache {
public:
    using Key = std::array<qint64, 2>;

    explicit RowCache(size_t rowLimit = kDefaultRowLimit) : limit_(rowLimit) {}

    static constexpr size_t kDefaultRowLimit = 4096;

    // The row with this key, or null; a hit makes its segment the most recent.
    const Record* find(const Key& k);
    // Rows read together, kept as one segment (a key already held moves to it).
    void putSegment(std::vector<std::pair<Key, Record>> rows);
    void put(const Key& k, Record r);
    void erase(const Key& k);
    void clear();

    size_t size() const { return rows_.size(); }
    size_t segmentCount() const { return segments_.size(); }
    size_t limit() const { return limit_; }

private:
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept { return std::hash<qint64>()(k[0] * 1000003 ^ k[1]); }
    };
    struct Segment {
        std::vector<Key> keys; // may name rows since moved or erased
        size_t live = 0;       // rows that still belong to it
    };
    using SegmentList = std::list<Segment>;
    struct Entry {
        Record record;
        SegmentList::iterator segment;
    };
    void evict();
    void release(SegmentList::iterator seg);
    size_t limit_;
    SegmentList segments_; // most recent first
    std::unordered_map<Key, Entry, KeyHash> rows_;
};

} // namespace zarnel
