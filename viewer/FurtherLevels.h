#pragma once
// The further mip levels of the texture on show (PageDown / PageUp): each is
// read and decoded on the model's level thread, never on the window's, and
// kept once it has arrived. How a level that cannot be read is reported is
// the window's affair (LevelFailed).
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/LevelReading.h"

class TextureModel;

class FurtherLevels : public QObject {
    Q_OBJECT
public:
    // How long Ask waits for a level before it lets the window go on, in
    // milliseconds. A level decoded by then (a 2048 x 2048 DXT5 level takes
    // about 3.4 ms) shows at once, with no stale picture in between; a
    // longer one shows when it arrives. Composing what is on screen adds a
    // few milliseconds, so the window answers well within 100 ms.
    static constexpr double DefaultPatienceMs = 40;

    // `model` must outlive this object.
    explicit FurtherLevels(TextureModel& model, QObject* parent = nullptr);
    ~FurtherLevels() override;

    // A new texture of `count` levels (0: none on show): every level kept or
    // asked for is dropped. Pictures made from a kept level must be gone.
    void Reset(size_t count);
    // Decoded level `index` (1 or more), null while it has not arrived.
    const unMipmap* Level(int32_t index) const;
    // The level asked for that has not arrived yet; -1 when none.
    int32_t Pending() const { return pending_; }

    // Asks for level `index` (1 to count - 1) in place of any asked before:
    // LevelReady (or LevelFailed) comes at once when it is kept or arrives
    // within PatienceMs, else from the event loop when it arrives.
    void Ask(int32_t index);
    // Drops the level asked for: it is never reported.
    void Forget();

    // Milliseconds Ask waits (negative: as long as it takes). From the
    // environment variable RUVO_LEVEL_PATIENCE_MS when set, else
    // DefaultPatienceMs.
    double PatienceMs = DefaultPatienceMs;

signals:
    // Level `index` is decoded: Level(index) holds it.
    void LevelReady(int32_t index);
    void LevelFailed(int32_t index, LevelReadFailure failure);

private:
    void TakeArrived();

    TextureModel& model_;
    std::vector<std::unique_ptr<unMipmap>> levels_;  // by index; entry 0 unused
    int32_t pending_ = -1;
};
