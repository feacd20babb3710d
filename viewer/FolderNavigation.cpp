// TRuvOruraz: the folder scan, opening a file, and showing the position in FileList.
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>

#include "library/FolderScan.h"
#include "library/PictureAsTexture.h"
#include "library/TextureModel.h"
#include "platform/PathParts.h"
#include "platform/qt/ModalDialogs.h"
#include "viewer/MnForm.h"
#include "viewer/OpenDialogFilters.h"

void TRuvOruraz::ScanFolder(const std::string& dir, std::vector<std::string>& list, bool recurse) {
    // Held for the whole walk: the events let through below must not start
    // another scan or move through a list that is being replaced.
    struct Guard {
        TRuvOruraz& window;
        explicit Guard(TRuvOruraz& w) : window(w) {
            if (window.scanDepth_++ == 0) emit window.ScanRunning(true);
        }
        ~Guard() {
            if (--window.scanDepth_ == 0) emit window.ScanRunning(false);
        }
    } guard(*this);

    FolderScanReport report;
    report.FolderDone = [this](int foldersScanned, int texturesFound) {
        emit ScanProgressed(foldersScanned, texturesFound);
        QCoreApplication::processEvents();
    };
    ScanTextureFolder(dir, recurse, list, report);
}

void TRuvOruraz::OpenFile(const std::string& path) {
    if (ScanInProgress()) return;
    // A bare name is taken in the current folder; naming it "./name" keeps
    // it equal to its entry in the list of that folder.
    FileName = path.find('/') == std::string::npos ? "./" + path : path;
    DirPath = FolderOfPath(FileName);
    std::vector<std::string> scanned;
    // A picture steps through the pictures of its folder, a texture through
    // the textures.
    if (OpensAsPicture(FileName)) ScanFolderFiles(DirPath, false, HasPictureExtension, scanned);
    else ScanFolder(DirPath, scanned, false);
    // FileName is loaded even when the list does not hold it.
    Model->OpenFolder(std::move(scanned), FileName);
    LoadCurrentFile();
}

void TRuvOruraz::OpenFolderTree(const std::string& dirPath) {
    if (ScanInProgress()) return;
    DirPath = dirPath;
    std::vector<std::string> found;
    ScanFolder(dirPath, found, true);
    if (Model->OpenFolder(std::move(found))) ShowPosition();
}

std::optional<std::string> TRuvOruraz::ChooseFileToOpen() {
    ApplyOpenDialogFilters(*OpenDialog);
    const std::optional<QString> chosen = ModalDialogs().ChooseFile(*OpenDialog);
    if (!chosen) return std::nullopt;
    return QFile::encodeName(*chosen).toStdString();
}

void TRuvOruraz::ShowPosition() {
    FileName = FileList[FileIndex];
    LoadCurrentFile();
}
