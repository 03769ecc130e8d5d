/*
 * Makes callers wait until their bytes fit, and wakes all waiters on each return, since their
 * needs differ.
 */
#include "tools/tarnholm-make/make_budget.h"

void MemoryBudget::take(uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return held_ == 0 || held_ + bytes <= total_; });
    held_ += bytes;
}

void MemoryBudget::give(uint64_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ -= bytes;
    }
    freed_.notify_all();
}
