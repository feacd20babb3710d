#include "library/PreloadWorker.h"

#include <algorithm>

PreloadWorker::PreloadWorker(BufferPool& pool, size_t budget)
    : pool_(pool), budget_(budget), thread_([this] { Serve(); }) {}

PreloadWorker::~PreloadWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    workArrived_.notify_all();
    thread_.join();
}

void PreloadWorker::Plan(std::vector<std::string> queue, std::vector<std::string> wanted, size_t heldBytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.assign(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
        wanted_ = std::move(wanted);
        heldBytes_ = heldBytes;
    }
    workArrived_.notify_one();
}

std::vector<PreloadWorker::Finished> PreloadWorker::TakeFinished() {
    std::vector<Finished> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(finished_);
    finishedBytes_ = 0;
    return taken;
}

std::optional<PreloadWorker::Finished> PreloadWorker::AwaitRead(const std::string& path,
                                                                const std::function<void()>& beforeWaiting) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (path.empty() || reading_ != path) return std::nullopt;
    awaited_ = path;
    if (beforeWaiting) {
        lock.unlock();
        beforeWaiting();
        lock.lock();
    }
    // The read ends with a finished entry for its path, whatever came of it.
    auto match = [&] {
        return std::find_if(finished_.begin(), finished_.end(), [&](const Finished& f) { return f.Path == path; });
    };
    readFinished_.wait(lock, [&] { return match() != finished_.end(); });
    const auto found = match();
    Finished result = std::move(*found);
    finishedBytes_ -= result.Read.PixelCapacity;
    finished_.erase(found);
    awaited_.clear();
    return result;
}

void PreloadWorker::WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    readFinished_.wait(lock, [&] { return queue_.empty() && reading_.empty(); });
}

std::vector<std::string> PreloadWorker::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> pending;
    if (!reading_.empty()) pending.push_back(reading_);
    pending.insert(pending.end(), queue_.begin(), queue_.end());
    return pending;
}

uint64_t PreloadWorker::Cancelled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

void PreloadWorker::SetBeforeDecode(std::function<void(const std::string& path)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    beforeDecode_ = std::move(hook);
}

bool PreloadWorker::Admit(const std::string& path, size_t pixelBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path != awaited_) {
        const bool wanted = std::find(wanted_.begin(), wanted_.end(), path) != wanted_.end();
        const size_t used = heldBytes_ + finishedBytes_;
        if (!wanted || used > budget_ || pixelBytes > budget_ - used) {
            ++cancelled_;
            return false;
        }
    }
    return true;
}

void PreloadWorker::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        workArrived_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        reading_ = path;
        const std::function<void(const std::string&)> beforeDecode = beforeDecode_;
        lock.unlock();

        Finished finished{path, {}};
        try {
            finished.Read = ReadTopLevel(path, pool_, [&](size_t pixelBytes) {
                if (beforeDecode) beforeDecode(path);
                return Admit(path, pixelBytes);
            });
        } catch (...) {
            // Memory too short for the texture record itself: nothing to hand
            // over, and the owner reads the file again if it steps onto it.
            ReleaseToPool(finished.Read, pool_);
        }

        lock.lock();
        reading_.clear();
        // A declined read that nobody awaits has nothing to hand over.
        if (!finished.Read.Declined || path == awaited_) {
            finishedBytes_ += finished.Read.PixelCapacity;
            finished_.push_back(std::move(finished));
        }
        readFinished_.notify_all();
    }
}
