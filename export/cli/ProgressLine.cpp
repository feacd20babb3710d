#include "export/cli/ProgressLine.h"

void ProgressLine::Show(size_t done, size_t total) {
    if (!enabled_) return;
    stream_ << '\r' << done << '/' << total << std::flush;
    shown_ = true;
}

void ProgressLine::Clear() {
    if (!shown_) return;
    stream_ << "\r\033[K" << std::flush;
    shown_ = false;
}
