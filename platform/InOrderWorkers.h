#pragma once
// Work spread over threads whose results come back in order: the calling
// thread hands out groups of items by index and receives every item's result
// through its own future, so nothing is shared but the index of the next
// group, and nothing is locked.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

// Runs work(item, state) for every item of groups (each item in exactly one
// group; groups in the order of their first item, items of a group
// ascending) and calls announce(item) and then deliver(item, result) on the
// calling thread, for items 0, 1, ... in order: announce before the result is
// waited for, deliver as soon as the item and all before it are done.
//
// With workers > 1, up to that many threads each take the next group whole
// and run its items in their order with one State made for the group, so the
// items of a group see each other's effects in scan order and those of other
// groups not at all. With one worker, or when no thread can be started, every
// item runs on the calling thread, in item order, with one State for all: the
// same results when work lets items of different groups meet nowhere in the
// state. An exception thrown by work reaches the caller from the item's
// deliver turn; the workers then take no further group, and all have ended
// when this returns or throws.
template <typename Result, typename State, typename Work, typename Announce, typename Deliver>
void RunGroupsInOrder(size_t itemCount, const std::vector<std::vector<size_t>>& groups, unsigned workers, Work&& work,
                      Announce&& announce, Deliver&& deliver) {
    const auto runInline = [&] {
        State state;
        for (size_t item = 0; item < itemCount; ++item) {
            announce(item);
            deliver(item, work(item, state));
        }
    };
    workers = static_cast<unsigned>(std::min<size_t>(workers, groups.size()));
    if (workers <= 1) return runInline();

    std::vector<std::promise<Result>> promises(itemCount);
    std::vector<std::future<Result>> futures;
    futures.reserve(itemCount);
    for (auto& promise : promises) futures.push_back(promise.get_future());
    std::atomic<size_t> nextGroup{0};
    std::atomic<bool> stop{false};
    const auto worker = [&] {
        while (!stop.load(std::memory_order_relaxed)) {
            const size_t group = nextGroup.fetch_add(1, std::memory_order_relaxed);
            if (group >= groups.size()) return;
            State state;
            for (const size_t item : groups[group]) {
                try {
                    promises[item].set_value(work(item, state));
                } catch (...) {
                    promises[item].set_exception(std::current_exception());
                }
            }
        }
    };

    // Joins the workers however this scope is left.
    struct Crew {
        std::atomic<bool>& stop;
        std::vector<std::thread> threads;
        ~Crew() {
            stop.store(true, std::memory_order_relaxed);
            for (std::thread& thread : threads) thread.join();
        }
    } crew{stop, {}};
    for (unsigned i = 0; i < workers; ++i) {
        try {
            crew.threads.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // as many as the system gives
        }
    }
    if (crew.threads.empty()) return runInline();
    for (size_t item = 0; item < itemCount; ++item) {
        announce(item);
        deliver(item, futures[item].get());
    }
}
