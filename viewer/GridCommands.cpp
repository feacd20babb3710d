// TRuvOruraz: the thumbnail grid of the file list.
#include "grid/GrForm.h"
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
