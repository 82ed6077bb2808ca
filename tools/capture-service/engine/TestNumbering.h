#pragma once
// Test numbers: each new test gets one more than the highest of the store's
// evaluations and the service's own last number, so no number is used twice
// even when plix has not stored the last tests yet.
#include <QString>
#include <functional>
#include <optional>

namespace zarnel::service {

class TestNumbering {
public:
    // storeHighest: the highest evaluation number in the store (nullopt when
    // the store cannot be read); ownLast/saveOwn: the service's own record.
    TestNumbering(std::function<std::optional<int>()> storeHighest, std::function<int()> ownLast,
                  std::function<void(int)> saveOwn)
        : storeHighest_(std::move(storeHighest)), ownLast_(std::move(ownLast)), saveOwn_(std::move(saveOwn)) {}

    // The next number, already recorded as used; nullopt past 65535, the
    // largest a message carries. warning says when the store was not read.
    std::optional<int> take(QString* warning = nullptr);
    // What take() would give now (for the operator's eyes).
    int peek() const;

    static constexpr int kLargest = 65535;

private:
    std::function<std::optional<int>()> storeHighest_;
    std::function<int()> ownLast_;
    std::function<void(int)> saveOwn_;
};

} // namespace zarnel::service
