#include "platform/ParallelBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One call's bands. Whoever takes a band (the caller or a pool thread)
// claims it by number; the last one done wakes the caller.
struct BandJob {
    const std::function<void(uint32_t, uint32_t)>* Work = nullptr;
    uint32_t Count = 0;
    uint32_t BandSize = 0;
    uint32_t Bands = 0;
    std::atomic<uint32_t> Next{0};
    std::atomic<uint32_t> Done{0};
    std::mutex DoneMutex;
    std::condition_variable AllDone;

    // Runs bands until none is left to claim.
    void Help() {
        for (uint32_t band; (band = Next.fetch_add(1)) < Bands;) {
            const uint32_t begin = band * BandSize;
            (*Work)(begin, std::min(Count, begin + BandSize));
            if (Done.fetch_add(1) + 1 == Bands) {
                std::lock_guard<std::mutex> lock(DoneMutex);
                AllDone.notify_all();
            }
        }
    }
};

// Threads that live as long as the process and take jobs from one queue.
// Pool threads are detached: at exit they may still wait on the queue, which
// is never destroyed.
class BandPool {
public:
    explicit BandPool(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) std::thread([this] { Serve(); }).detach();
    }

    void Offer(const std::shared_ptr<BandJob>& job, unsigned copies) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (unsigned i = 0; i < copies; ++i) queue_.push_back(job);
        }
        if (copies == 1) wake_.notify_one();
        else wake_.notify_all();
    }

    // Takes back the copies of a job that no thread has picked up, once its
    // caller has claimed every band: a busy machine must not pile them up.
    void Withdraw(const std::shared_ptr<BandJob>& job) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.erase(std::remove(queue_.begin(), queue_.end(), job), queue_.end());
    }

private:
    void Serve() {
        for (;;) {
            std::shared_ptr<BandJob> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job->Help();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<BandJob>> queue_;
};

BandPool& Pool() {
    // Never destroyed: detached threads may still reference it at exit.
    static BandPool* pool = new BandPool(BandThreads() - 1);
    return *pool;
}

}  // namespace

unsigned BandThreads() {
    static const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    return threads;
}

void RunInBands(uint32_t count, uint32_t minBand, const std::function<void(uint32_t begin, uint32_t end)>& work) {
    if (count == 0) return;
    minBand = std::max(minBand, 1u);
    const unsigned threads = BandThreads();
    // A few bands per thread, so that a thread slowed by other work does not
    // hold up the rest.
    const uint32_t wanted = threads == 1 ? 1 : threads * 4;
    const uint32_t bandSize = std::max(minBand, (count + wanted - 1) / wanted);
    const uint32_t bands = (count + bandSize - 1) / bandSize;
    if (bands <= 1) {
        work(0, count);
        return;
    }
    auto job = std::make_shared<BandJob>();
    job->Work = &work;
    job->Count = count;
    job->BandSize = bandSize;
    job->Bands = bands;
    Pool().Offer(job, std::min<unsigned>(threads - 1, bands - 1));
    job->Help();
    std::unique_lock<std::mutex> lock(job->DoneMutex);
    job->AllDone.wait(lock, [&] { return job->Done.load() == bands; });
}
