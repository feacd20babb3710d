// TRuvOruraz: a picture shown as the texture it will make -- its first
// stage at the step, a later (final) one replacing it where it stands --
// and Save Ass > PAA, which writes that texture beside the picture.
#include <QFile>
#include <utility>

#include "export/ExportStatusText.h"
#include "library/TextureModel.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileServices.h"
#include "platform/qt/ModalDialogs.h"
#include "viewer/MnForm.h"
#include "viewer/PicturePreviews.h"
#include "viewer/PropertiesForm.h"
#include "viewer/StatusPanels.h"

namespace {

// Nothing is kept of a stage but what the window shows and saves: the quick
// encoding is never written.
TexturePtr Unpack(PicturePreview& stage, const std::string& path, std::vector<LevelRecord>& levels) {
    stage.Made.Facts.Path = path;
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
    if (FormProperties && FormProperties->isVisible()) FormProperties->ShowFacts(ShownFacts());
}

const ShownTextureFacts& TRuvOruraz::ShownFacts() const {
    return PictureOnShow ? PictureStage.Made.Facts : Model->ShownFacts();
}

void TRuvOruraz::inPaa1Click() {
    if (!Loaded || !PictureOnShow) return;
    // The final encoding is what is written; a quick one on show waits for it.
    if (!PictureStage.Final) {
        std::optional<PicturePreview> final = Pictures->AwaitFinal();
        // Shown as it would have been a moment later.
        if (final && final->Path == FileName) ReplacePictureStage(*final);
    }
    const std::string path = ExportPath(".paa");
    const QString shownPath = QFile::decodeName(path.c_str());
    const bool existed = FileExists(path);
    const auto report = [&](bool saved, const std::string& reason) {
        QString text = QString::fromLatin1(PaaStatusPrefix(existed, saved).c_str()) + shownPath;
        if (!reason.empty()) text += QStringLiteral(": ") + QString::fromStdString(reason);
        SetPanelText(StatusPanel::Timings, text);
    };
    if (PictureStage.Made.FileBytes.empty()) {
        report(false, PictureStage.Problem.empty() ? std::string("not encoded") : PictureStage.Problem);
        return;
    }
    if (existed && !ModalDialogs().AskYesNo(this, QStringLiteral("Save Ass PAA"),
                                            shownPath + QStringLiteral(" exists. Replace it?")))
        return;

    // Written to a temporary file and renamed over the target, never over
    // the picture itself.
    AtomicFileWriter file;
    WriteResult result = file.Open(path, AtomicFileWriter::LinkAtTarget::Replace, {FileName, "Is the picture itself"});
    if (result) {
        file.Write(PictureStage.Made.FileBytes.data(), PictureStage.Made.FileBytes.size());
        result = file.Commit();
    }
    report(result.Ok, result.Reason);
}
