#include "viewer/FileWrites.h"

#include <QMetaObject>
#include <optional>
#include <utility>

FileWrites::FileWrites(QObject* parent) : QObject(parent), worker_(std::make_unique<FileWriteWorker>()) {
    // Word from the worker becomes an event of this object's thread; a
    // posted event for an object already gone is never delivered.
    worker_->SetNotice([this] { QMetaObject::invokeMethod(this, &FileWrites::TakeWritten, Qt::QueuedConnection); });
}

FileWrites::~FileWrites() {
    worker_->SetNotice({});
    worker_.reset();
}

void FileWrites::Write(FileWriteOrder order, Done done) {
    const uint64_t ticket = worker_->Write(std::move(order));
    done_.emplace(ticket, std::move(done));
}

void FileWrites::TakeWritten() {
    while (std::optional<FileWritten> written = worker_->Take()) {
        const auto found = done_.find(written->Ticket);
        if (found == done_.end()) continue;
        const Done done = std::move(found->second);
        done_.erase(found);
        if (done) done(written->Result);
    }
}
