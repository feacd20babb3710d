#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/TopLevelReading.h"

// One thread that reads and decodes the files the texture model asks for
// ahead of time. Its owner talks to it only through a mailbox: a plan of
// paths goes in, finished reads come out, each moved across under the
// mailbox's lock, so nothing the two threads hold is ever shared.
//
// Not built on PlannedWorkers.h: whether a read goes on (the wanted paths,
// the budget against the reads finished and not taken, a read awaited) is
// decided under the same lock as the queue and the finished reads, and an
// awaited read is taken out of the mailbox alone.
//
// All members except the constructor's thread are called from the owner's
// thread.
class PreloadWorker {
public:
    struct Finished {
        std::string Path;
        TopLevelRead Read;
    };

    // `budget`: bytes of decoded levels that the owner's neighbours, the
    // finished reads not yet taken and the read under way may add up to.
    PreloadWorker(BufferPool& pool, size_t budget);
    // Stops the thread after the read under way; finished reads not taken
    // are released.
    ~PreloadWorker();
    PreloadWorker(const PreloadWorker&) = delete;
    PreloadWorker& operator=(const PreloadWorker&) = delete;

    // Replaces the queued work with `queue`, in this order. A read under way
    // goes on only while its path is in `wanted` (or awaited); otherwise it
    // is dropped before its level is decoded. `heldBytes`: what the owner
    // keeps of the budget now. A file whose level would take the total over
    // the budget is skipped.
    void Plan(std::vector<std::string> queue, std::vector<std::string> wanted, size_t heldBytes);

    // Reads finished since the last call, oldest first.
    std::vector<Finished> TakeFinished();

    // When `path` is being read now: waits for that read and returns it,
    // calling `beforeWaiting` (on this thread) just before the wait begins.
    // Otherwise returns nothing at once.
    std::optional<Finished> AwaitRead(const std::string& path, const std::function<void()>& beforeWaiting = {});

    // Blocks until nothing is queued or under way.
    void WaitUntilIdle();

    // The paths queued, in order, after the one being read now (if any).
    std::vector<std::string> Pending() const;

    // Reads dropped or skipped before their level was decoded.
    uint64_t Cancelled() const;

    // Called on the worker's thread for each read, after its level records
    // and before it is admitted and decoded.
    void SetBeforeDecode(std::function<void(const std::string& path)> hook);

private:
    void Serve();
    bool Admit(const std::string& path, size_t pixelBytes);

    BufferPool& pool_;
    const size_t budget_;

    mutable std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable readFinished_;
    std::deque<std::string> queue_;
    std::vector<std::string> wanted_;
    size_t heldBytes_ = 0;      // by the owner
    size_t finishedBytes_ = 0;  // by finished_
    std::string reading_;       // empty when idle
    std::string awaited_;       // the owner waits for this read: never dropped
    std::vector<Finished> finished_;
    std::function<void(const std::string&)> beforeDecode_;
    uint64_t cancelled_ = 0;
    bool stopping_ = false;

    std::thread thread_;  // last: starts once everything above exists
};
