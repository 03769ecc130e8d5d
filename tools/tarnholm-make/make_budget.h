// A budget of bytes shared by the gallery's workers: each takes what its photograph needs
// before it allocates it and gives it back when done, so that large pictures are decoded
// fewer at a time and the tool's memory stays bounded whatever the folder holds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class MemoryBudget {
public:
    explicit MemoryBudget(uint64_t total) : total_(total) {}

    // Waits until bytes fit beside what the others hold, then holds them. A request larger
    // than the whole budget waits until nothing else is held.
    void take(uint64_t bytes);
    // Gives back bytes taken before.
    void give(uint64_t bytes);

private:
    const uint64_t total_;
    uint64_t held_ = 0;
    std::mutex mutex_;
    std::condition_variable freed_;
};

// Bytes of a budget held for one scope.
class BudgetShare {
public:
    BudgetShare(MemoryBudget& budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {
        budget_.take(bytes_);
    }
    ~BudgetShare() { budget_.give(bytes_); }
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;

private:
    MemoryBudget& budget_;
    const uint64_t bytes_;
};
