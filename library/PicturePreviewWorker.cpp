/*
 * Works on one picture at a time in its own thread. Ask leaves a path under a new ticket, Serve
 * picks it up, Work reads and encodes it in one or two stages, and Deliver puts each stage into a
 * single slot that Take empties. Tickets only grow, so raising ticket_ is enough to make earlier
 * work stale: Work compares it between steps, and Deliver once more under the lock.
 */
#include "library/PicturePreviewWorker.h"

#include <chrono>
#include <utility>

PicturePreviewWorker::PicturePreviewWorker(const PicturePreviewSettings& settings)
    : settings_(settings), thread_([this] { Serve(); }) {}

PicturePreviewWorker::~PicturePreviewWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workArrived_.notify_all();
    thread_.join();
}

uint64_t PicturePreviewWorker::Ask(const std::string& path) {
    std::optional<PicturePreview> stale;
    uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        ticket = ++ticket_;
        path_ = path;
        started_ = false;
        outstanding_ = true;
        stale = std::exchange(finished_, std::nullopt);
    }
    workArrived_.notify_one();
    return ticket;
}

void PicturePreviewWorker::Drop() {
    // Declared before the guard and so destroyed after it: the old preview is freed with the mutex
    // already released.
    std::optional<PicturePreview> stale;
    std::lock_guard lock(mutex_);
    ++ticket_;
    path_.clear();
    // Marks the work as taken up, so a path that Serve has not yet fetched is withdrawn and the
    // thread stays asleep.
    started_ = true;
    outstanding_ = false;
    stale = std::exchange(finished_, std::nullopt);
}

std::optional<PicturePreview> PicturePreviewWorker::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, std::nullopt);
}

bool PicturePreviewWorker::Await(double ms, bool finalOnly) {
    std::unique_lock lock(mutex_);
    // A filled slot ends the wait unless finalOnly is set and it holds a quick stage; then the
    // wait goes on until the final one replaces it. An empty slot ends it only when no stage is
    // still to come.
    const auto ready = [&] { return finished_ ? !finalOnly || finished_->Final : !outstanding_; };
    if (ms < 0) stageFinished_.wait(lock, ready);
    else stageFinished_.wait_for(lock, std::chrono::duration<double, std::milli>(ms), ready);
    return finished_ && (!finalOnly || finished_->Final);
}

void PicturePreviewWorker::SetNotice(std::function<void()> notice) {
    std::lock_guard lock(mutex_);
    notice_ = std::move(notice);
}

void PicturePreviewWorker::SetBeforeEncoding(std::function<void(const std::string&, EncodeQuality)> hook) {
    std::lock_guard lock(mutex_);
    beforeEncoding_ = std::move(hook);
}

uint64_t PicturePreviewWorker::Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void PicturePreviewWorker::Serve() {
    for (;;) {
        uint64_t ticket = 0;
        std::string path;
        {
            std::unique_lock lock(mutex_);
            workArrived_.wait(lock, [this] { return stopping_ || !started_; });
            if (stopping_) return;
            // Set under the same lock that copies the ticket and path, so the two belong together
            // and one Ask is served once.
            started_ = true;
            ticket = ticket_;
            path = path_;
        }
        Work(ticket, path);
    }
}

bool PicturePreviewWorker::Current(uint64_t ticket) const {
    std::lock_guard lock(mutex_);
    return ticket == ticket_ && !stopping_;
}

void PicturePreviewWorker::Work(uint64_t ticket, const std::string& path) {
    const auto left = [this, ticket] { return !Current(ticket); };
    const auto drop = [this] {
        std::lock_guard lock(mutex_);
        ++dropped_;
    };
    const auto beforeEncoding = [&](EncodeQuality quality) {
        std::function<void(const std::string&, EncodeQuality)> hook;
        {
            std::lock_guard lock(mutex_);
            hook = beforeEncoding_;
        }
        if (hook) hook(path, quality);
    };

    ReadPicture read = ReadPictureFile(path);
    if (left()) return drop();
    PicturePreview stage;
    stage.Ticket = ticket;
    stage.Path = path;
    stage.Format = read.Format;
    stage.Width = read.Pixels.Width;
    stage.Height = read.Pixels.Height;
    if (!read.Problem.empty()) {
        stage.Final = true;
        stage.Problem = read.Problem;
        return Deliver(std::move(stage));
    }

    // The comparison is strict: at the default limit of 262144 pixels, a 512 x 512 picture gets
    // the final stage alone, while 1024 x 512 gets both.
    const bool quickFirst = read.Pixels.PixelCount() > settings_.QuickFirstAbovePixels;
    for (const EncodeQuality quality : {EncodeQuality::Preview, EncodeQuality::Final}) {
        if (quality == EncodeQuality::Preview && !quickFirst) continue;
        beforeEncoding(quality);
        if (left()) return drop();
        PictureTexture made = MakePictureTexture(read.Pixels, quality, left);
        // Once left() is true it stays true, so an encoding that was cancelled ends here and its
        // "cancelled" text is not delivered as a failure of the picture.
        if (left()) return drop();
        PicturePreview next;
        next.Ticket = ticket;
        next.Path = path;
        next.Format = stage.Format;
        next.Width = stage.Width;
        next.Height = stage.Height;
        // A refusal (sides, sizes) is the same at either quality.
        next.Final = quality == EncodeQuality::Final || !made.Problem.empty();
        next.Problem = made.Problem;
        if (made.Problem.empty()) next.Made = std::move(made);
        // Read before the move below, which gives next away.
        const bool last = next.Final;
        Deliver(std::move(next));
        if (last) return;
    }
}

void PicturePreviewWorker::Deliver(PicturePreview stage) {
    std::optional<PicturePreview> replaced;
    std::lock_guard lock(mutex_);
    // The owner may have moved on since Work's last check; here the comparison and the store share
    // one lock.
    if (stage.Ticket != ticket_) {
        ++dropped_;
        replaced = std::move(stage);
        return;
    }
    if (stage.Final) outstanding_ = false;
    replaced = std::exchange(finished_, std::move(stage));
    stageFinished_.notify_all();
    if (notice_) notice_();
}
