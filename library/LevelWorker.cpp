/*
 * Keeps one thread reading levels from a mailbox with two slots, one for the request and one for
 * its result. The ticket in latest_ links them: a request or result counts only while its ticket
 * equals latest_, and 0 means that nothing is wanted. Ask sets it, Drop and a successful Take
 * clear it, and the read polls it through Wanted, so that work overtaken by a newer request can
 * end early.
 */
#include "library/LevelWorker.h"

#include <chrono>
#include <new>

LevelWorker::LevelWorker(BufferPool& pool) : pool_(pool), thread_([this] { Serve(); }) {}

LevelWorker::~LevelWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        latest_ = 0;
        queued_.reset();
    }
    workArrived_.notify_all();
    thread_.join();
}

void LevelWorker::Ask(Request request) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        latest_ = request.Ticket;
        queued_ = std::move(request);
        finished_.reset();
    }
    workArrived_.notify_one();
}

void LevelWorker::Drop() {
    std::optional<Request> dropped;
    std::optional<Finished> unwanted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        latest_ = 0;
        dropped.swap(queued_);
        unwanted.swap(finished_);
    }
    // Freeing a large level takes a while; not under the lock.
}

std::optional<LevelWorker::Finished> LevelWorker::Take() {
    std::optional<Finished> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_ && finished_->Ticket == latest_) {
        taken.swap(finished_);
        // With nothing wanted any more, a later Await returns false at once instead of waiting for
        // a result already handed out.
        latest_ = 0;
    }
    return taken;
}

bool LevelWorker::Await(double ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto ready = [&] { return latest_ == 0 || (finished_ && finished_->Ticket == latest_); };
    if (ms < 0) finishedArrived_.wait(lock, ready);
    else finishedArrived_.wait_for(lock, std::chrono::duration<double, std::milli>(ms), ready);
    return latest_ != 0 && finished_ && finished_->Ticket == latest_;
}

void LevelWorker::WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Serve empties queued_ and sets reading_ under one hold of the lock, so a request just taken
    // up always shows in one of the two.
    finishedArrived_.wait(lock, [&] { return !queued_ && reading_ == 0; });
}

void LevelWorker::SetNotice(std::function<void()> notice) {
    std::lock_guard<std::mutex> lock(mutex_);
    notice_ = std::move(notice);
}

void LevelWorker::SetBeforeRead(std::function<void(const std::string& path, int32_t index)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    beforeRead_ = std::move(hook);
}

bool LevelWorker::Wanted(uint64_t ticket) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ticket == latest_ && !stopping_;
}

void LevelWorker::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        workArrived_.wait(lock, [&] { return stopping_ || queued_; });
        if (stopping_) return;
        Request request = std::move(*queued_);
        // A moved-from optional still counts as filled; without the reset the wait above would
        // pass again for the same request.
        queued_.reset();
        reading_ = request.Ticket;
        const std::function<void(const std::string&, int32_t)> beforeRead = beforeRead_;
        lock.unlock();

        Finished finished;
        finished.Ticket = request.Ticket;
        finished.Index = request.Index;
        if (beforeRead) beforeRead(request.Path, request.Index);
        if (Wanted(request.Ticket)) {
            try {
                finished.Level = ReadLevelOfFile(request.Path, request.Stamp, *request.Header, request.Level, pool_,
                                                 finished.Failure, [&] { return Wanted(request.Ticket); });
            } catch (const std::bad_alloc&) {
                // Memory too short for the level's record or the reader's own.
                finished.Level.reset();
                finished.Failure = LevelReadFailure::OutOfMemory;
            }
        } else {
            finished.Failure = LevelReadFailure::Dropped;
        }

        lock.lock();
        reading_ = 0;
        // Compared under the same lock that stores the result, so no Ask can slip in between: if
        // ticket 7 finishes after latest_ became 8, its level is released, not stored.
        if (finished.Ticket == latest_ && !stopping_) {
            finished_ = std::move(finished);
            if (notice_) notice_();
        } else {
            // Nobody wants it: released outside the lock.
            lock.unlock();
            finished = Finished();
            lock.lock();
        }
        // Sent for unwanted results too, since WaitUntilIdle waits here for reading_ to return to
        // 0.
        finishedArrived_.notify_all();
    }
}
