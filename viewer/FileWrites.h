#pragma once
// Whole files written off the window's thread (platform/FileWriteWorker.h):
// the window gives the bytes and hears how the write went from its event
// loop, so that it never waits on a disk.
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/FileWriteWorker.h"

class FileWrites : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const WriteResult& result)>;

    explicit FileWrites(QObject* parent = nullptr);
    // Writes what was asked for before it goes; no `done` runs any more.
    ~FileWrites() override;

    // Queues `order` behind the writes before it; `done` runs on this
    // object's thread, from its event loop, once the file is written or
    // refused.
    void Write(FileWriteOrder order, Done done);
    // Writes asked for whose `done` has not run yet.
    size_t Outstanding() const { return done_.size(); }

    FileWriteWorker& Worker() { return *worker_; }

private:
    void TakeWritten();

    std::unique_ptr<FileWriteWorker> worker_;
    std::map<uint64_t, Done> done_;  // by ticket
};
