// TRuvOruraz: a texture or picture file dropped on the window opens as Open does; a
// folder lists its whole tree as the browser's OK does. Anything else is
// refused while it is dragged, so the cursor shows that it cannot be dropped.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "library/FolderScan.h"
#include "platform/FileServices.h"
#include "platform/PathParts.h"
#include "viewer/MnForm.h"

std::string TRuvOruraz::DropTarget(const QMimeData* data, bool& folder) const {
    folder = false;
    // One local file or folder; several at once would leave the choice open.
    if (!data || ScanInProgress() || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) return {};
    const QString local = url.toLocalFile();
    const std::string path = QFile::encodeName(local).toStdString();
    if (path.empty()) return {};
    if (FileExists(path)) return HasTextureExtension(path) || HasPictureExtension(path) ? path : std::string();
    if (!QFileInfo(local).isDir()) return {};
    folder = true;
    return path.back() == '/' ? path : path + '/';
}

void TRuvOruraz::dragEnterEvent(QDragEnterEvent* event) {
    bool folder = false;
    if (DropTarget(event->mimeData(), folder).empty()) event->ignore();
    else event->acceptProposedAction();
}

void TRuvOruraz::dragMoveEvent(QDragMoveEvent* event) {
    bool folder = false;
    if (DropTarget(event->mimeData(), folder).empty()) event->ignore();
    else event->acceptProposedAction();
}

void TRuvOruraz::dropEvent(QDropEvent* event) {
    bool folder = false;
    const std::string target = DropTarget(event->mimeData(), folder);
    if (target.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Opened once the drop has ended, so that an error box does not hold
    // the program the file was dragged from.
    QMetaObject::invokeMethod(
        this,
        [this, target, folder] {
            if (folder) OpenFolderTree(target);
            else OpenFile(target);
        },
        Qt::QueuedConnection);
}
