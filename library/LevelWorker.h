#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "codec/TextureDirectory.h"
#include "codec/TexturePtr.h"
#include "library/LevelReading.h"
#include "platform/BufferPool.h"
#include "platform/FileStamp.h"

// One thread that reads and decodes the mip levels asked for one at a time
// (PageDown's further levels), so that the window never waits for a level.
// Its owner talks to it only through a mailbox: a request goes in, moved
// across under the mailbox's lock, and the finished level comes out the same
// way. Only the request asked for last counts: an earlier one is dropped, not
// decoded when it has not begun, stopped between bands when it has, and
// never handed back.
//
// All members except the thread's own work are called from the owner's
// thread.
class LevelWorker {
public:
    struct Request {
        uint64_t Ticket = 0;  // the owner's number for it, never 0
        int32_t Index = 0;    // of the level in its texture
        std::string Path;
        FileStamp Stamp;    // the file the texture was read from
        TexturePtr Header;  // the texture's header fields and palette, no levels
        LevelRecord Level;
    };
    struct Finished {
        uint64_t Ticket = 0;
        int32_t Index = 0;
        std::unique_ptr<unMipmap> Level;  // null when it failed
        LevelReadFailure Failure = LevelReadFailure::None;
    };

    // Levels' arrays come from `pool`, which must outlive the worker.
    explicit LevelWorker(BufferPool& pool);
    // Stops the thread, dropping the request under way.
    ~LevelWorker();
    LevelWorker(const LevelWorker&) = delete;
    LevelWorker& operator=(const LevelWorker&) = delete;

    // Replaces whatever was asked before with `request`.
    void Ask(Request request);
    // Forgets what was asked: nothing comes of it.
    void Drop();
    // The level asked for last, once it is finished (read or failed); nothing
    // while it is under way or when nothing is asked. Taken once.
    std::optional<Finished> Take();
    // Waits until the level asked for last is finished, for at most `ms`
    // milliseconds (negative: as long as it takes). True when it is.
    bool Await(double ms);
    // Blocks until nothing is queued or under way.
    void WaitUntilIdle();

    // Called on the worker's thread, with the mailbox's lock held, each time
    // a level asked for is finished: it may only pass word on (such as post
    // an event), never call back into the worker.
    void SetNotice(std::function<void()> notice);
    // Called on the worker's thread before each level is read.
    void SetBeforeRead(std::function<void(const std::string& path, int32_t index)> hook);

private:
    void Serve();
    bool Wanted(uint64_t ticket) const;

    BufferPool& pool_;

    mutable std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable finishedArrived_;
    uint64_t latest_ = 0;  // the ticket that counts; 0: none
    std::optional<Request> queued_;
    uint64_t reading_ = 0;  // the ticket under way; 0: none
    std::optional<Finished> finished_;
    std::function<void()> notice_;
    std::function<void(const std::string&, int32_t)> beforeRead_;
    bool stopping_ = false;

    std::thread thread_;  // last: starts once everything above exists
};
