// TRuvOruraz: a picture shown as the texture it will make -- asked for at
// the step, its first stage shown when it arrives as the load's outcome, a
// later (final) one replacing it where it stands. The window's thread never
// waits for a stage; Save Ass > PAA (ExportCommands.cpp) hears when the
// final one is in place.
#include <QFile>
#include <memory>
#include <utility>

#include "library/TextureModel.h"
#include "platform/FileStamp.h"
#include "viewer/FileWrites.h"
#include "viewer/MnForm.h"
#include "viewer/PicturePreviews.h"
#include "viewer/WindowCommands.h"

namespace {

// Nothing is kept of a stage but what the window shows and saves: the quick
// encoding is never written, and the final one's file goes to `file`.
TexturePtr Unpack(PicturePreview& stage, const std::string& path, std::vector<LevelRecord>& levels,
                  std::shared_ptr<const std::vector<uint8_t>>& file) {
    stage.Made.Facts.Path = path;
    if (FileStamp picture; StampOfPath(path, picture)) stage.Made.Facts.PictureFileSize = picture.Size;
    levels = stage.Made.Facts.Levels;
    if (stage.Final && !stage.Made.FileBytes.empty())
        file = std::make_shared<const std::vector<uint8_t>>(std::move(stage.Made.FileBytes));
    stage.Made.FileBytes = {};
    return std::move(stage.Made.Texture);
}

}  // namespace

void TRuvOruraz::StartPicture() {
    Pictures->Ask(FileName);
    PicturePending = true;
    // What Properties knows of it meanwhile.
    PictureStage.Path = FileName;
    PictureStage.Made.Facts.Path = FileName;
    PictureStage.Made.Facts.Pending = true;
    ShowPictureBeingPrepared();
}

void TRuvOruraz::ShowArrivedPictureStage() {
    std::optional<PicturePreview> stage = Pictures->Take();
    // Word of a stage taken already, or of a picture left.
    if (!stage || !PictureOnShow || stage->Path != FileName) return;
    if (PicturePending) ShowFirstPictureStage(*stage);
    else if (Loaded) ReplacePictureStage(*stage);
}

void TRuvOruraz::ShowFirstPictureStage(PicturePreview& stage) {
    PicturePending = false;
    TakenTexture taken;
    // The time the step waited for its picture, as a texture's load counts it.
    taken.WaitedMs = Pictures->SinceAsked();
    PictureStage = std::move(stage);
    taken.Texture = Unpack(PictureStage, FileName, taken.Levels, PictureFile);
    ShowTaken(std::move(taken));
    if (PictureStage.Final) commands_->Exports.PictureFinished();
}

void TRuvOruraz::ReplacePictureStage(PicturePreview& stage) {
    if (!stage.Problem.empty() || !stage.Made.Texture) {
        // The final encoding refused what the quick one took: nothing to save.
        PictureStage.Problem = stage.Problem.empty() ? std::string("not encoded") : stage.Problem;
        PictureStage.Final = stage.Final;
        if (stage.Final) commands_->Exports.PictureFinished();
        return;
    }
    // The rows go before the texture they were built from; the level, the
    // views and the zoom stay as they are.
    RgbRows.clear();
    std::vector<LevelRecord> levels;
    std::shared_ptr<const std::vector<uint8_t>> file;
    Model->Show(Unpack(stage, FileName, levels, file));
    PictureStage = std::move(stage);
    PictureFile = std::move(file);
    Levels = std::move(levels);
    if (size_t(LevelShown) >= Levels.size()) LevelShown = 0;
    Redraw();
    commands_->Properties.Follow();
    if (PictureStage.Final) commands_->Exports.PictureFinished();
}

const ShownTextureFacts& TRuvOruraz::ShownFacts() const {
    return PictureOnShow ? PictureStage.Made.Facts : Model->ShownFacts();
}

const PicturePreview* TRuvOruraz::PictureStageOnShow() const { return PictureOnShow ? &PictureStage : nullptr; }

void TRuvOruraz::WriteOffThread(FileWriteOrder order, std::function<void(const WriteResult&)> done) {
    Writes->Write(std::move(order), std::move(done));
}
