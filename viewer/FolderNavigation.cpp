// TRuvOruraz: the folder scan, opening a file, and moving through FileList.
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
    FileList = std::move(scanned);
    FileIndex = 0;
    for (size_t i = FileList.size(); i-- > 0;) {
        if (FileList[i] == FileName) {
            FileIndex = static_cast<int32_t>(i);
            break;
        }
    }
    Model->SetTravel(Travel::Forward);
    LoadCurrentFile();
}

void TRuvOruraz::OpenFolderTree(const std::string& dirPath) {
    if (ScanInProgress()) return;
    DirPath = dirPath;
    std::vector<std::string> found;
    ScanFolder(dirPath, found, true);
    FileList = std::move(found);
    if (FileList.empty()) return;
    FileName = FileList.front();
    FileIndex = 0;
    Model->SetTravel(Travel::Forward);
    LoadCurrentFile();
}

void TRuvOruraz::Open1Click() {
    if (ScanInProgress()) return;
    ApplyOpenDialogFilters(*OpenDialog);
    const std::optional<QString> chosen = ModalDialogs().ChooseFile(*OpenDialog);
    if (!chosen) return;
    OpenFile(QFile::encodeName(*chosen).toStdString());
}

void TRuvOruraz::nextFile1Click() {
    const int32_t count = static_cast<int32_t>(FileList.size());
    if (count == 0 || ScanInProgress()) return;
    FileIndex = FileIndex + 1 >= count || FileIndex + 1 < 0 ? 0 : FileIndex + 1;
    FileName = FileList[FileIndex];
    Model->SetTravel(Travel::Forward);
    LoadCurrentFile();
}

void TRuvOruraz::prevFile1Click() {
    const int32_t count = static_cast<int32_t>(FileList.size());
    if (count == 0 || ScanInProgress()) return;
    FileIndex = FileIndex - 1 < 0 || FileIndex - 1 >= count ? count - 1 : FileIndex - 1;
    FileName = FileList[FileIndex];
    Model->SetTravel(Travel::Backward);
    LoadCurrentFile();
}

void TRuvOruraz::FirstFile1Click() {
    const int32_t count = static_cast<int32_t>(FileList.size());
    if (count == 0 || ScanInProgress() || FileIndex == 0) return;
    FileIndex = 0;
    FileName = FileList[FileIndex];
    Model->SetTravel(Travel::Forward);
    LoadCurrentFile();
}

void TRuvOruraz::LastFile1Click() {
    const int32_t count = static_cast<int32_t>(FileList.size());
    if (count == 0 || ScanInProgress() || FileIndex == count - 1) return;
    FileIndex = count - 1;
    FileName = FileList[FileIndex];
    Model->SetTravel(Travel::Backward);
    LoadCurrentFile();
}
