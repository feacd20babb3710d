// TRuvOruraz: a picture shown as the texture it will make -- its first
// stage at the step, a later (final) one replacing it where it stands, and
// the final one awaited for Save Ass > PAA (ExportCommands.cpp).
#include <QFile>
#include <utility>

#include "library/TextureModel.h"
#include "platform/FileStamp.h"
#include "viewer/MnForm.h"
#include "viewer/PicturePreviews.h"
#include "viewer/WindowCommands.h"

namespace {

// Nothing is kept of a stage but what the window shows and saves: the quick
// encoding is never written.
TexturePtr Unpack(PicturePreview& stage, const std::string& path, std::vector<LevelRecord>& levels) {
    stage.Made.Facts.Path = path;
    if (FileStamp picture; StampOfPath(path, picture)) stage.Made.Facts.PictureFileSize = picture.Size;
    levels = stage.Made.Facts.Levels;
    if (!stage.Final) stage.Made.FileBytes = {};
    return std::move(stage.Made.Texture);
}

}  // namespace

TakenTexture TRuvOruraz::TakePicture() {
    TakenTexture taken;
    PictureStage = Pictures->Open(FileName, taken.WaitedMs);
    taken.Texture = Unpack(PictureStage, FileName, taken.Levels);
    return taken;
}

void TRuvOruraz::ShowLaterPictureStage() {
    std::optional<PicturePreview> stage = Pictures->Take();
    // Word of a stage taken already, or of a picture left.
    if (stage && PictureOnShow && Loaded && stage->Path == FileName) ReplacePictureStage(*stage);
}

void TRuvOruraz::ReplacePictureStage(PicturePreview& stage) {
    if (!stage.Problem.empty() || !stage.Made.Texture) {
        // The final encoding refused what the quick one took: nothing to save.
        PictureStage.Problem = stage.Problem.empty() ? std::string("not encoded") : stage.Problem;
        PictureStage.Final = stage.Final;
        return;
    }
    // The rows go before the texture they were built from; the level, the
    // views and the zoom stay as they are.
    RgbRows.clear();
    std::vector<LevelRecord> levels;
    Model->Show(Unpack(stage, FileName, levels));
    PictureStage = std::move(stage);
    Levels = std::move(levels);
    if (size_t(LevelShown) >= Levels.size()) LevelShown = 0;
    Redraw();
    commands_->Properties.Follow();
}

const ShownTextureFacts& TRuvOruraz::ShownFacts() const {
    return PictureOnShow ? PictureStage.Made.Facts : Model->ShownFacts();
}

const PicturePreview* TRuvOruraz::FinalPictureStage() {
    if (!PictureOnShow) return nullptr;
    if (!PictureStage.Final) {
        std::optional<PicturePreview> final = Pictures->AwaitFinal();
        // Shown as it would have been a moment later.
        if (final && final->Path == FileName) ReplacePictureStage(*final);
    }
    return &PictureStage;
}
