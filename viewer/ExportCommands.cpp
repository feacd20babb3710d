// TRuvOruraz: the TGA, BMP and PNG exports of the top level, and the copy of
// the picture on show to the clipboard.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "export/BmpSaver.h"
#include "export/ExportPath.h"
#include "export/ExportStatusText.h"
#include "export/ImageFileWriter.h"
#include "export/PictureOfLevel.h"
#include "export/TgaWriter.h"
#include "library/TextureModel.h"
#include "platform/FileServices.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"

namespace {

const char* const BmpEmptyLevelText = "to BMP:Empty level, nothing saved";
const char* const PngEmptyLevelText = "to PNG:Empty level, nothing saved";
const char* const CopyEmptyPictureText = "Copy:Empty picture, nothing copied";

QString StatusText(const std::string& prefix, const std::string& path) {
    return QString::fromLatin1(prefix.c_str()) + QFile::decodeName(path.c_str());
}

// The top level when it has pixels. A BMP or PNG cannot have a side of 0:
// else the status bar says so (`emptyText`) rather than an export failing.
const unMipmap* LevelWithPixels(TRuvOruraz& form, const char* emptyText) {
    const unMipmap* top = form.Model->LevelOnShow(0);
    if (top && top->Width > 0 && top->Height > 0) return top;
    form.SetPanelText(StatusPanel::Timings, QString::fromLatin1(emptyText));
    return nullptr;
}

}  // namespace

std::string TRuvOruraz::ExportPath(const std::string& ext) const { return ExportPathFor(FileName, ext); }

bool TRuvOruraz::SaveTga(const std::string& path) {
    const unMipmap* top = Model->LevelOnShow(0);
    if (!top) return false;
    // FileName is refused as a target: an export never replaces the texture itself.
    return WriteTgaFile(path, top->Width, top->Height, top->Data.get(), FileName).Ok;
}

void TRuvOruraz::inTGA1Click() {
    if (!Loaded) return;
    const std::string path = ExportPath(".tga");
    const bool existed = FileExists(path);
    const bool saved = SaveTga(path);
    SetPanelText(StatusPanel::Timings, StatusText(TgaStatusPrefix(existed, saved), path));
}

QImage TRuvOruraz::MakePicture() const {
    if (!Loaded) return {};
    const unMipmap* top = Model->LevelOnShow(0);
    return top ? PictureOfLevel(*top) : QImage();
}

void TRuvOruraz::inBMP1Click() {
    if (!Loaded) return;
    if (!LevelWithPixels(*this, BmpEmptyLevelText)) return;
    const QImage picture = MakePicture();
    const std::string path = ExportPath(".bmp");
    const bool existed = FileExists(path);
    // Throws naming the file when it cannot be written; the application's
    // event loop shows that in the exception box and the status bar stays.
    SaveBmp(picture, path, FileName);
    SetPanelText(StatusPanel::Timings, StatusText(BmpStatusPrefix(existed), path));
}

void TRuvOruraz::inPNG1Click() {
    if (!Loaded) return;
    const unMipmap* top = LevelWithPixels(*this, PngEmptyLevelText);
    if (!top) return;
    const std::string path = ExportPath(".png");
    const bool existed = FileExists(path);
    // Written to a temporary file and renamed over the target, never over
    // the texture itself (FileName).
    const bool saved = WriteImageFile(PictureOfLevelWithAlpha(*top), path, "PNG", FileName).Ok;
    SetPanelText(StatusPanel::Timings, StatusText(PngStatusPrefix(existed, saved), path));
}

void TRuvOruraz::Copy1Click() {
    // Nothing on show: the clipboard keeps what it holds.
    if (!Loaded) return;
    const QImage shown = Img->Picture();
    // Nor does an empty picture take the place of the clipboard's content.
    if (shown.isNull()) {
        SetPanelText(StatusPanel::Timings, QString::fromLatin1(CopyEmptyPictureText));
        return;
    }
    QGuiApplication::clipboard()->setImage(shown);
}
