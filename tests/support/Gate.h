#pragma once
// Holding a worker thread still at a known point without timing anything.
#include <condition_variable>
#include <memory>
#include <mutex>

// A door that threads wait at until it is opened, once and for good.
class Gate {
public:
    void Open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Opens the gate when it goes out of scope: declared after the object whose
// thread may wait at the gate, it lets that thread on before the object is
// destroyed (and joins it).
struct OpenGateOnExit {
    std::shared_ptr<Gate> gate;
    ~OpenGateOnExit() { gate->Open(); }
};
