#include "RowCache.h"

namespace zarnel {

const Record* RowCache::find(const Key& k)
{
    auto it = rows_.find(k);
    if (it == rows_.end())
        return nullptr;
    if (it->second.segment != segments_.begin())
        segments_.splice(segments_.begin(), segments_, it->second.segment);
    return &it->second.record;
}

void RowCache::putSegment(std::vector<std::pair<Key, Record>> rows)
{
    if (rows.empty())
        return;
    segments_.emplace_front();
    const auto seg = segments_.begin();
    seg->keys.reserve(rows.size());
    for (auto& [k, r] : rows) {
        seg->keys.push_back(k);
        auto it = rows_.find(k);
        if (it != rows_.end()) {
            if (it->second.segment == seg)
                continue; // the same key twice in one read: the first stays
            release(it->second.segment);
            it->second.record = std::move(r);
            it->second.segment = seg;
        } else {
            rows_.emplace(k, Entry{std::move(r), seg});
        }
        ++seg->live;
    }
    evict();
}

void RowCache::put(const Key& k, Record r)
{
    std::vector<std::pair<Key, Record>> one;
    one.emplace_back(k, std::move(r));
    putSegment(std::move(one));
}

void RowCache::erase(const Key& k)
{
    auto it = rows_.find(k);
    if (it == rows_.end())
        return;
    release(it->second.segment);
    rows_.erase(it);
}

// A segment left by its last row goes at once, so many single-row writes
// leave no trail of empty segments.
void RowCache::release(SegmentList::iterator seg)
{
    if (--seg->live == 0)
        segments_.erase(seg);
}

void RowCache::clear()
{
    rows_.clear();
    segments_.clear();
}

// The oldest segments leave until the rows fit, the newest always stays.
void RowCache::evict()
{
    while (rows_.size() > limit_ && segments_.size() > 1) {
        const auto oldest = std::prev(segments_.end());
        for (const Key& k : oldest->keys) {
            auto it = rows_.find(k);
            if (it != rows_.end() && it->second.segment == oldest)
                rows_.erase(it);
        }
        segments_.erase(oldest);
    }
}

} // namespace zarnel
