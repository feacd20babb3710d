#include "viewer/FurtherLevels.h"

#include <QMetaObject>
#include <cstdlib>
#include <optional>

#include "library/TextureModel.h"

FurtherLevels::FurtherLevels(TextureModel& model, QObject* parent) : QObject(parent), model_(model) {
    if (const char* patience = std::getenv("RUVO_LEVEL_PATIENCE_MS"); patience && *patience)
        PatienceMs = std::strtod(patience, nullptr);
    // Word from the level thread becomes an event of this object's thread;
    // a posted event for an object already gone is never delivered.
    model_.SetLevelNotice(
        [this] { QMetaObject::invokeMethod(this, &FurtherLevels::TakeArrived, Qt::QueuedConnection); });
}

FurtherLevels::~FurtherLevels() {
    // The notice holds this object: no word may come once it is gone.
    model_.SetLevelNotice({});
    model_.DropLevel();
}

void FurtherLevels::Reset(size_t count) {
    Forget();
    levels_.clear();
    levels_.resize(count);
}

const unMipmap* FurtherLevels::Level(int32_t index) const {
    return index > 0 && size_t(index) < levels_.size() ? levels_[size_t(index)].get() : nullptr;
}

void FurtherLevels::Ask(int32_t index) {
    Forget();
    if (Level(index)) {
        emit LevelReady(index);
        return;
    }
    pending_ = index;
    model_.AskLevel(index);
    if (model_.AwaitLevel(PatienceMs)) TakeArrived();
}

void FurtherLevels::Forget() {
    if (pending_ < 0) return;
    pending_ = -1;
    model_.DropLevel();
}

void FurtherLevels::TakeArrived() {
    std::optional<AskedLevel> arrived = model_.TakeLevel();
    // Word of a level already taken, or asked for and then left.
    if (!arrived || arrived->Index != pending_) return;
    pending_ = -1;
    const int32_t index = arrived->Index;
    if (!arrived->Level) {
        emit LevelFailed(index, arrived->Failure);
        return;
    }
    if (index <= 0 || size_t(index) >= levels_.size()) return;
    levels_[size_t(index)] = std::move(arrived->Level);
    emit LevelReady(index);
}
