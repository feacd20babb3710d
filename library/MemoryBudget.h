#pragma once
// Plain C++: no Qt, so that its waits are checked under ThreadSanitizer.
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Bytes that jobs on several threads hold while they run, so that the jobs
// under way together never need more than the budget. A job asks before it
// allocates and waits until its need fits in what the jobs under way leave;
// one that needs more than the whole budget waits until no job holds
// anything, and runs alone. Jobs are let in in the order they asked, so a
// large one is not passed over for ever by small ones.
//
// The counts are the budget's own, read and written only under its lock; a
// job only ever holds its grant, which gives its bytes back when it ends.
class MemoryBudget {
public:
    // What a job holds; the bytes go back when it is destroyed.
    class Grant {
    public:
        Grant() = default;
        Grant(Grant&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
        Grant& operator=(Grant&& other) noexcept {
            if (this != &other) {
                Return();
                budget_ = other.budget_;
                bytes_ = other.bytes_;
                other.budget_ = nullptr;
            }
            return *this;
        }
        Grant(const Grant&) = delete;
        Grant& operator=(const Grant&) = delete;
        ~Grant() { Return(); }

        uint64_t Bytes() const { return budget_ ? bytes_ : 0; }

    private:
        friend class MemoryBudget;
        Grant(MemoryBudget* budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        void Return() {
            if (budget_) budget_->Give(bytes_);
            budget_ = nullptr;
        }
        MemoryBudget* budget_ = nullptr;
        uint64_t bytes_ = 0;
    };

    // `total`: the bytes the jobs under way may hold together (at least 1).
    explicit MemoryBudget(uint64_t total) : total_(total > 0 ? total : 1) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Blocks until `bytes` fit beside what the grants out hold (or, above
    // the total, until none is out) and every job that asked earlier is in;
    // then holds them until the grant ends. Any thread. The budget must
    // outlive its grants.
    Grant Hold(uint64_t bytes) {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t ticket = nextTicket_++;
        changed_.wait(lock, [&] { return ticket == admitted_ && (held_ == 0 || held_ + bytes <= total_); });
        held_ += bytes;
        ++admitted_;
        // The next in line may fit too.
        changed_.notify_all();
        return Grant(this, bytes);
    }

    uint64_t Total() const { return total_; }
    // Bytes the grants out hold now.
    uint64_t Held() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    // Jobs that asked and are not in yet.
    uint64_t Waiting() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return nextTicket_ - admitted_;
    }

private:
    void Give(uint64_t bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ -= bytes;
        }
        changed_.notify_all();
    }

    const uint64_t total_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t held_ = 0;
    uint64_t nextTicket_ = 0;  // the order jobs asked in
    uint64_t admitted_ = 0;    // tickets let in so far: the next in line is this one
};
