// TRuvOruraz: the thumbnail grid of the file list.
#include "grid/GrForm.h"
#include "library/TextureModel.h"
#include "viewer/MnForm.h"

void TRuvOruraz::Thumbnails1Click() {
    if (!FormGrid) {
        FormGrid = new TFormGrid(this);
        connect(FormGrid, &TFormGrid::FileChosen, this, &TRuvOruraz::OpenListedFile);
        connect(this, &TRuvOruraz::PositionShown, FormGrid, [this] { FormGrid->FollowPosition(FileList, FileIndex); });
    }
    FormGrid->ShowFiles(FileList, FileIndex);
    FormGrid->show();
    FormGrid->raise();
    FormGrid->activateWindow();
}

void TRuvOruraz::OpenListedFile(int32_t index, const std::string& path) {
    // The grid's list may be older than FileList: only a row that still
    // names the same file is opened.
    if (ScanInProgress() || index < 0 || size_t(index) >= FileList.size() || FileList[size_t(index)] != path) return;
    if (index == FileIndex && FileName == path && Loaded) return;
    if (Model->GoTo(index)) ShowPosition();
}
