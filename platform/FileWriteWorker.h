#pragma once
// One thread that writes whole files through the atomic writer
// (AtomicFileWriter.h), in the order they were asked for, so that the
// owner's thread never waits on a disk. The owner talks to the thread only
// through a mailbox: an order goes in, its result comes out, each moved
// across under the mailbox's lock. The bytes of an order are never changed
// once it is given: the owner may go on reading them while they are written.
//
// All members except the thread's own are called from the owner's thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFileWriter.h"
#include "platform/WriteResult.h"

// One file to write: all of `Bytes` at `Path`, replacing a file there.
struct FileWriteOrder {
    std::string Path;
    std::shared_ptr<const std::vector<uint8_t>> Bytes;  // null: an empty file
    AtomicFileWriter::LinkAtTarget Link = AtomicFileWriter::LinkAtTarget::Replace;
    AtomicFileWriter::KeptFile Kept;  // never replaced, by this name or any other
};

// How one order turned out, handed over once.
struct FileWritten {
    uint64_t Ticket = 0;  // as Write returned it
    std::string Path;
    WriteResult Result;
};

class FileWriteWorker {
public:
    FileWriteWorker();
    // Writes every order given before, then joins the thread: nothing asked
    // for is lost when the owner goes.
    ~FileWriteWorker();
    FileWriteWorker(const FileWriteWorker&) = delete;
    FileWriteWorker& operator=(const FileWriteWorker&) = delete;

    // Queues `order` behind those before it; returns the ticket its result
    // carries (1, 2, ... in order).
    uint64_t Write(FileWriteOrder order);

    // The oldest result not yet taken; nothing while none is finished.
    std::optional<FileWritten> Take();
    // Orders given and not yet taken back.
    size_t Outstanding() const;

    // Called on the worker's thread, with the mailbox locked, each time a
    // write is finished: it may only pass word on to the owner's thread,
    // which then calls Take.
    void SetNotice(std::function<void()> notice);
    // Called on the worker's thread before each write, with its target (for
    // tests that hold the worker still).
    void SetBeforeWrite(std::function<void(const std::string& path)> hook);

private:
    void Serve();

    mutable std::mutex mutex_;
    std::condition_variable orderArrived_;
    uint64_t lastTicket_ = 0;
    std::deque<std::pair<uint64_t, FileWriteOrder>> orders_;
    std::deque<FileWritten> written_;
    size_t outstanding_ = 0;
    std::function<void()> notice_;
    std::function<void(const std::string&)> beforeWrite_;
    bool stopping_ = false;

    std::thread thread_;  // last: starts once everything above exists
};
