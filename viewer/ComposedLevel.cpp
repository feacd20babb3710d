#include "viewer/ComposedLevel.h"

ComposedLevel::ComposedLevel(const uint8_t* bgra, int32_t width, int32_t height, bool showRGB, bool showAlpha,
                             DisplayView view)
    : source_(std::make_shared<Source>(Source{bgra, width, height, showRGB, showAlpha, view})) {}

ComposedLevel& ComposedLevel::operator=(ComposedLevel&& other) noexcept {
    if (this != &other) {
        clear();
        source_ = std::move(other.source_);
    }
    return *this;
}

size_t ComposedLevel::size() const {
    if (!source_ || !source_->Bgra || source_->Width <= 0 || source_->Height <= 0) return 0;
    return static_cast<size_t>(source_->Height);
}

void ComposedLevel::clear() {
    if (source_) source_->Bgra = nullptr;
    source_.reset();
}
