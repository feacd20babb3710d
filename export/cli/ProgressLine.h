#pragma once
#include <cstddef>
#include <ostream>

// A "N/M" count rewritten in place on a terminal. Clear it before printing
// any other line so the two never run into each other.
class ProgressLine {
public:
    ProgressLine(std::ostream& stream, bool enabled) : stream_(stream), enabled_(enabled) {}
    ~ProgressLine() { Clear(); }

    void Show(size_t done, size_t total);
    void Clear();

private:
    std::ostream& stream_;
    bool enabled_;
    bool shown_ = false;
};
