#include "platform/FileWriteWorker.h"

#include <utility>

namespace {

WriteResult WriteWhole(const FileWriteOrder& order) {
    AtomicFileWriter file;
    WriteResult result = file.Open(order.Path, order.Link, order.Kept);
    if (!result) return result;
    if (order.Bytes) file.Write(order.Bytes->data(), order.Bytes->size());
    return file.Commit();
}

}  // namespace

FileWriteWorker::FileWriteWorker() : thread_([this] { Serve(); }) {}

FileWriteWorker::~FileWriteWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    orderArrived_.notify_all();
    thread_.join();
}

uint64_t FileWriteWorker::Write(FileWriteOrder order) {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        ticket = ++lastTicket_;
        orders_.emplace_back(ticket, std::move(order));
        ++outstanding_;
    }
    orderArrived_.notify_one();
    return ticket;
}

std::optional<FileWritten> FileWriteWorker::Take() {
    std::lock_guard lock(mutex_);
    if (written_.empty()) return std::nullopt;
    FileWritten done = std::move(written_.front());
    written_.pop_front();
    --outstanding_;
    return done;
}

size_t FileWriteWorker::Outstanding() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
}

void FileWriteWorker::SetNotice(std::function<void()> notice) {
    std::lock_guard lock(mutex_);
    notice_ = std::move(notice);
}

void FileWriteWorker::SetBeforeWrite(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(mutex_);
    beforeWrite_ = std::move(hook);
}

void FileWriteWorker::Serve() {
    for (;;) {
        std::pair<uint64_t, FileWriteOrder> next;
        std::function<void(const std::string&)> hook;
        {
            std::unique_lock lock(mutex_);
            // The orders left are written before the thread ends.
            orderArrived_.wait(lock, [this] { return stopping_ || !orders_.empty(); });
            if (orders_.empty()) return;
            next = std::move(orders_.front());
            orders_.pop_front();
            hook = beforeWrite_;
        }
        if (hook) hook(next.second.Path);
        FileWritten done;
        done.Ticket = next.first;
        done.Path = next.second.Path;
        done.Result = WriteWhole(next.second);
        // The bytes go before word of the write does: the owner may let go
        // of its own share as soon as it hears.
        next.second.Bytes.reset();
        std::lock_guard lock(mutex_);
        written_.push_back(std::move(done));
        if (notice_) notice_();
    }
}
