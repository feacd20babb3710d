#include "viewer/ExportCommands.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <memory>
#include <utility>
#include <vector>

#include "export/BmpSaver.h"
#include "export/ExportPath.h"
#include "export/ExportStatusText.h"
#include "export/ImageFileWriter.h"
#include "export/PictureOfLevel.h"
#include "export/TgaWriter.h"
#include "library/PicturePreviewWorker.h"
#include "library/TextureModel.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileServices.h"
#include "viewer/ExportWindow.h"

namespace {

const char* const BmpEmptyLevelText = "to BMP:Empty level, nothing saved";
const char* const PngEmptyLevelText = "to PNG:Empty level, nothing saved";
const char* const CopyEmptyPictureText = "Copy:Empty picture, nothing copied";

QString StatusText(const std::string& prefix, const std::string& path) {
    return QString::fromLatin1(prefix.c_str()) + QFile::decodeName(path.c_str());
}

// The top level when it has pixels. A BMP or PNG cannot have a side of 0:
// else the status bar says so (`emptyText`) rather than an export failing.
const unMipmap* LevelWithPixels(const TextureModel& model, ExportWindow& window, const char* emptyText) {
    const unMipmap* top = model.LevelOnShow(0);
    if (top && top->Width > 0 && top->Height > 0) return top;
    window.ReportOutcome(QString::fromLatin1(emptyText));
    return nullptr;
}

// Key 1's question before a file in the way is replaced.
bool ReplaceConfirmed(ExportWindow& window, const std::string& target) {
    return window.Confirm(QStringLiteral("Save Ass PAA"),
                          QFile::decodeName(target.c_str()) + QStringLiteral(" exists. Replace it?"));
}

}  // namespace

ExportCommands::ExportCommands(const TextureModel& model, ExportWindow& window) : model_(model), window_(window) {}

bool ExportCommands::SaveTga(const std::string& path) {
    const unMipmap* top = model_.LevelOnShow(0);
    if (!top) return false;
    // The file on show is refused as a target: an export never replaces it.
    return WriteTgaFile(path, top->Width, top->Height, top->Data.get(), window_.ShownPath()).Ok;
}

void ExportCommands::ToTga() {
    if (!window_.ShowsTexture()) return;
    const std::string path = ExportPathFor(window_.ShownPath(), ".tga");
    const bool existed = FileExists(path);
    const bool saved = SaveTga(path);
    window_.ReportOutcome(StatusText(TgaStatusPrefix(existed, saved), path));
}

QImage ExportCommands::MakePicture() const {
    if (!window_.ShowsTexture()) return {};
    const unMipmap* top = model_.LevelOnShow(0);
    return top ? PictureOfLevel(*top) : QImage();
}

void ExportCommands::ToBmp() {
    if (!window_.ShowsTexture()) return;
    if (!LevelWithPixels(model_, window_, BmpEmptyLevelText)) return;
    const QImage picture = MakePicture();
    const std::string path = ExportPathFor(window_.ShownPath(), ".bmp");
    const bool existed = FileExists(path);
    // Throws naming the file when it cannot be written; the application's
    // event loop shows that in the exception box and the status bar stays.
    SaveBmp(picture, path, window_.ShownPath());
    window_.ReportOutcome(StatusText(BmpStatusPrefix(existed), path));
}

void ExportCommands::ToPng() {
    if (!window_.ShowsTexture()) return;
    const unMipmap* top = LevelWithPixels(model_, window_, PngEmptyLevelText);
    if (!top) return;
    const std::string path = ExportPathFor(window_.ShownPath(), ".png");
    const bool existed = FileExists(path);
    // Written to a temporary file and renamed over the target, never over
    // the texture itself.
    const bool saved = WriteImageFile(PictureOfLevelWithAlpha(*top), path, "PNG", window_.ShownPath()).Ok;
    window_.ReportOutcome(StatusText(PngStatusPrefix(existed, saved), path));
}

void ExportCommands::ToPaa() {
    if (!window_.ShowsTexture()) return;
    const PicturePreview* stage = window_.PictureStageOnShow();
    // A second key 1 while the first waits for the final encoding adds nothing.
    if (!stage || awaitingFinal_) return;
    PaaSave save;
    save.Picture = window_.ShownPath();
    save.Target = ExportPathFor(save.Picture, ".paa");
    save.Existed = FileExists(save.Target);
    if (stage->Final) return WritePaa(std::move(save));
    // The final encoding follows; the question is asked while the user is
    // at the key, and the write waits for it.
    if (save.Existed && !ReplaceConfirmed(window_, save.Target)) return;
    save.Confirmed = true;
    awaitingFinal_ = std::move(save);
}

void ExportCommands::PictureFinished() {
    if (!awaitingFinal_) return;
    PaaSave save = std::move(*awaitingFinal_);
    awaitingFinal_.reset();
    WritePaa(std::move(save));
}

void ExportCommands::PictureLeft() { awaitingFinal_.reset(); }

void ExportCommands::WritePaa(PaaSave save) {
    const QString shownPath = QFile::decodeName(save.Target.c_str());
    const auto report = [&window = window_, shownPath, existed = save.Existed](bool saved, const std::string& reason) {
        QString text = QString::fromLatin1(PaaStatusPrefix(existed, saved).c_str()) + shownPath;
        if (!reason.empty()) text += QStringLiteral(": ") + QString::fromStdString(reason);
        window.ReportOutcome(text);
    };
    std::shared_ptr<const std::vector<uint8_t>> file = window_.PictureFileOnShow();
    if (!file || file->empty()) {
        const PicturePreview* stage = window_.PictureStageOnShow();
        const std::string problem = stage ? stage->Problem : std::string();
        report(false, problem.empty() ? std::string("not encoded") : problem);
        return;
    }
    if (save.Existed && !save.Confirmed && !ReplaceConfirmed(window_, save.Target)) return;

    // Written to a temporary file and renamed over the target, never over
    // the picture itself, on a thread of its own.
    FileWriteOrder order;
    order.Path = save.Target;
    order.Bytes = std::move(file);
    order.Link = AtomicFileWriter::LinkAtTarget::Replace;
    order.Kept = {save.Picture, "Is the picture itself"};
    window_.WriteOffThread(std::move(order), [report](const WriteResult& result) { report(result.Ok, result.Reason); });
}

void ExportCommands::Copy() {
    // Nothing on show: the clipboard keeps what it holds.
    if (!window_.ShowsTexture()) return;
    const QImage shown = window_.PictureOnScreen();
    // Nor does an empty picture take the place of the clipboard's content.
    if (shown.isNull()) {
        window_.ReportOutcome(QString::fromLatin1(CopyEmptyPictureText));
        return;
    }
    QGuiApplication::clipboard()->setImage(shown);
}
