#pragma once
// Plain C++: no Qt, so that its handover is checked under ThreadSanitizer.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A few threads that run the jobs their owner plans, newest plan only. The
// owner talks to them through a mailbox: a plan of jobs goes in, finished
// results come out, each moved across under the mailbox's lock, so nothing
// that the owner and a worker hold is ever shared.
//
// A plan replaces the jobs not yet started (the owner gets them back); jobs
// under way run to their end. So work that the owner no longer wants (rows
// scrolled out of sight) costs at most one job per thread.
//
// All members are called from the owner's thread. `work` runs on the worker
// threads, any number at once, and must not throw; `resultsWaiting` runs on
// a worker thread when a result arrives in an empty mailbox (once per batch
// that the owner has not taken yet), to wake the owner.
template <class Job, class Result>
class PlannedWorkers {
public:
    using Work = std::function<Result(const Job&)>;

    PlannedWorkers(unsigned threads, Work work, std::function<void()> resultsWaiting)
        : work_(std::move(work)), resultsWaiting_(std::move(resultsWaiting)) {
        if (threads < 1) threads = 1;
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
    }

    // Drops the queued jobs and waits for those under way; results not taken
    // are dropped.
    ~PlannedWorkers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        workArrived_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    PlannedWorkers(const PlannedWorkers&) = delete;
    PlannedWorkers& operator=(const PlannedWorkers&) = delete;

    // Replaces the jobs not yet started with `jobs`, first to be run first,
    // and returns the replaced ones.
    std::vector<Job> Plan(std::vector<Job> jobs) {
        std::vector<Job> replaced;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            replaced.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
            queue_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        }
        workArrived_.notify_all();
        return replaced;
    }

    // Results finished since the last call, in the order they finished.
    std::vector<Result> TakeFinished() {
        std::vector<Result> taken;
        std::lock_guard<std::mutex> lock(mutex_);
        taken.swap(finished_);
        return taken;
    }

    // Blocks until no job is queued or under way.
    void WaitUntilIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
    }

    // Jobs queued or under way.
    size_t Outstanding() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size() + running_;
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            workArrived_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            Job job = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
            lock.unlock();

            Result result = work_(job);

            lock.lock();
            const bool wasEmpty = finished_.empty();
            finished_.push_back(std::move(result));
            if (wasEmpty && resultsWaiting_) {
                // Outside the lock: the owner's wake-up may take the results at once.
                lock.unlock();
                resultsWaiting_();
                lock.lock();
            }
            // Only now: the job counts as under way until its owner was woken.
            --running_;
            if (queue_.empty() && running_ == 0) idle_.notify_all();
        }
    }

    const Work work_;
    const std::function<void()> resultsWaiting_;

    mutable std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<Result> finished_;
    size_t running_ = 0;
    bool stopping_ = false;

    std::vector<std::thread> threads_;  // last: they start once everything above exists
};
