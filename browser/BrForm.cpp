/*
 * Runs a fixed-size folder chooser: a tree of the open folder's path levels with its subfolders
 * under the last one, a list of mounted volumes, a label and an OK button. The tree and label are
 * both derived from folder_, so OpenFolder replaces it first and then rebuilds them. OK emits
 * FolderChosen with the selected folder, and while the connected slot runs, ShowScanProgress may
 * turn the label into a running count. Two flags, scanning_ and ownerIsScanning_, decide who may
 * write the label and whether OK reacts.
 */
#include "browser/BrForm.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "browser/FolderPathElision.h"
#include "browser/FolderPaths.h"
#include "platform/FileServices.h"
#include "platform/qt/FormFont.h"
#include "platform/qt/WindowPlacement.h"

namespace {

// Pixel layout worked out by hand for this client size: the list ends at y 32 + 233 = 265, and the
// drive box starts at 272. Changing one place means checking the others.
constexpr int ClientWidth = 198;
constexpr int ClientHeight = 338;
constexpr int ItemHeight = 16;
constexpr int LevelIndent = 8;
const QRect Label1Place(8, 16, 174, 13);
const QRect DirectoryListBoxPlace(8, 32, 185, 233);
const QRect DriveComboBoxPlace(8, 272, 185, 19);
const QRect Button1Place(56, 304, 75, 25);

// The error_code overload does not throw for an unreadable or deleted working folder; the chooser
// then starts at "/".
std::string WorkingFolder() {
    std::error_code failed;
    const std::filesystem::path here = std::filesystem::current_path(failed);
    return failed ? std::string("/") : NormalisedFolder(here.string(), "/");
}

// The caption is for display only; the path in Qt::UserRole is what ItemFolder reads back. The
// item has no parent yet, so the caller must add it to the tree, which then owns it.
QTreeWidgetItem* MakeFolderItem(const std::string& folder, const QIcon& icon) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QFile::decodeName(QByteArray::fromStdString(FolderCaption(folder))));
    // The raw bytes, so a name that is not valid text still opens.
    item->setData(0, Qt::UserRole, QByteArray::fromStdString(folder));
    item->setIcon(0, icon);
    item->setSizeHint(0, QSize(0, ItemHeight));
    return item;
}

}  // namespace

TFormBrowser::TFormBrowser(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      folder_(WorkingFolder()) {
    // The widgets must exist before the calls below, which fill them from folder_.
    BuildComponents();
    FillDriveComboBox();
    RebuildFolderList();
    ShowCurrentFolder();
}

void TFormBrowser::BuildComponents() {
    setObjectName(QStringLiteral("FormBrowser"));
    setWindowTitle(QStringLiteral("Select Directory"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(FormFont());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);  // a folder name may hold '<' or '&'
    Label1->setGeometry(Label1Place);

    DirectoryListBox = new QTreeWidget(this);
    DirectoryListBox->setObjectName(QStringLiteral("DirectoryListBox"));
    DirectoryListBox->setGeometry(DirectoryListBoxPlace);
    DirectoryListBox->setHeaderHidden(true);
    DirectoryListBox->setColumnCount(1);
    DirectoryListBox->setRootIsDecorated(false);
    // The user cannot collapse a level, and a double click is left free to mean opening. The
    // expandAll call in RebuildFolderList still works.
    DirectoryListBox->setItemsExpandable(false);
    DirectoryListBox->setExpandsOnDoubleClick(false);
    // Holds because MakeFolderItem gives every item the same height hint.
    DirectoryListBox->setUniformRowHeights(true);
    DirectoryListBox->setIndentation(LevelIndent);
    DirectoryListBox->setIconSize(QSize(ItemHeight - 2, ItemHeight - 2));
    DirectoryListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListBox->installEventFilter(this);
    // Double click opens; a single click only selects. Neither goes through
    // `activated`, which some styles send on a single click.
    connect(DirectoryListBox, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OpenFolder(ItemFolder(*item)); });

    DriveComboBox = new QComboBox(this);
    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    DriveComboBox->setGeometry(DriveComboBoxPlace);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(Button1Place);
    // Enter in the folder list opens a folder; it must never press OK.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    setTabOrder(DirectoryListBox, DriveComboBox);
    setTabOrder(DriveComboBox, Button1);
    DirectoryListBox->setFocus();
}

void TFormBrowser::FillDriveComboBox() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) roots << volume.rootPath();
    }
    // The index looked up below must match the combo box rows, so duplicates are removed and the
    // roots sorted before they are added.
    roots.removeDuplicates();
    roots.sort();
    if (roots.isEmpty()) roots << QStringLiteral("/");
    DriveComboBox->addItems(roots);
    // Shows the volume of the start folder; choosing another one changes
    // nothing else.
    const int own = roots.indexOf(QStorageInfo(QFile::decodeName(QByteArray::fromStdString(folder_))).rootPath());
    // When the start folder's volume is not listed the index is -1, and the first entry stays
    // current.
    if (own >= 0) DriveComboBox->setCurrentIndex(own);
}

// The rebuild deletes every tree item, including the one just double-clicked, so callers pass the
// copy of the path that ItemFolder returns.
void TFormBrowser::OpenFolder(const std::string& folder) {
    folder_ = NormalisedFolder(folder, folder_);
    RebuildFolderList();
    ShowCurrentFolder();
}

std::string TFormBrowser::ItemFolder(const QTreeWidgetItem& item) {
    return item.data(0, Qt::UserRole).toByteArray().toStdString();
}

// A subfolder that is selected but not opened wins over folder_: with /data open and /data/maps
// clicked once, /data/maps is the one handed on.
std::string TFormBrowser::SelectedFolderToScan() const {
    const QList<QTreeWidgetItem*> selected = DirectoryListBox->selectedItems();
    return FolderToScan(selected.isEmpty() ? folder_ : ItemFolder(*selected.front()));
}

// Each path from FolderLevels becomes the child of the one before, so `level` ends as the item of
// the last path and takes the subfolders. FolderLevels must give at least one path.
void TFormBrowser::RebuildFolderList() {
    DirectoryListBox->clear();
    const QIcon openFolder = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedFolder = style()->standardIcon(QStyle::SP_DirClosedIcon);

    QTreeWidgetItem* level = nullptr;
    for (const std::string& path : FolderLevels(folder_)) {
        QTreeWidgetItem* item = MakeFolderItem(path, openFolder);
        if (level) level->addChild(item);
        else DirectoryListBox->addTopLevelItem(item);
        level = item;
    }

    // A folder that cannot be read shows its path alone. Links to folders
    // are listed too: opening one walks into it under the link's own path.
    std::vector<FolderEntry> entries;
    if (ListFolder(FolderToScan(folder_), entries)) {
        QList<QTreeWidgetItem*> subfolders;
        for (const FolderEntry& entry : entries) {
            if (entry.IsFolder || entry.IsLinkToFolder)
                subfolders << MakeFolderItem(ChildFolder(folder_, entry.Name), closedFolder);
        }
        level->addChildren(subfolders);
    }
    // New items start collapsed, so expansion waits until all are added. Making the last level
    // current also selects it, which is what SelectedFolderToScan finds if nothing else is
    // clicked.
    DirectoryListBox->expandAll();
    DirectoryListBox->setCurrentItem(level);
    DirectoryListBox->scrollToItem(level);
}

void TFormBrowser::SetLabelText(const QString& text) {
    Label1->setText(text);
    // Sized to its text as far as the folder list reaches.
    const int width = std::min(Label1->fontMetrics().horizontalAdvance(text), DirectoryListBoxPlace.width());
    Label1->resize(width, Label1Place.height());
}

void TFormBrowser::ShowCurrentFolder() {
    if (scanning_) return;  // the count stays until the scan ends
    const QFontMetrics metrics = Label1->fontMetrics();
    // Measured against the list's width, not the label's, because SetLabelText resizes the label
    // to each text.
    SetLabelText(ElideFolderPath(QFile::decodeName(QByteArray::fromStdString(folder_)), DirectoryListBoxPlace.width(),
                                 [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }));
}

void TFormBrowser::ShowScanProgress(int foldersScanned, int texturesFound) {
    if (!scanning_) return;  // the main window's own scans are short
    const QString counts =
        QString::number(foldersScanned) + " folders, " + QString::number(texturesFound) + " textures";
    const QString full = "Scanning... " + counts;
    // Large counts do not fit behind the word; the counts alone still show
    // the work going on, cut short only when even they are too wide.
    const QFontMetrics metrics = Label1->fontMetrics();
    const int room = DirectoryListBoxPlace.width();
    if (metrics.horizontalAdvance(full) <= room) SetLabelText(full);
    else SetLabelText(metrics.elidedText(counts, Qt::ElideRight, room));
}

// The signal must be connected directly: the scan then runs inside the emit, and the label is
// restored and the window hidden only afterwards. scanning_ is set first because ShowScanProgress
// ignores calls without it.
void TFormBrowser::Button1Click() {
    if (ownerIsScanning_) return;
    scanning_ = true;
    ShowScanProgress(0, 0);
    emit FolderChosen(SelectedFolderToScan());
    // Nobody scanned (no owner wired): the label shows the folder again.
    OwnerScanning(false);
    hide();
}

// ownerIsScanning_ covers any scan and blocks OK, while scanning_ marks only one started by OK.
// Repeating `false` is harmless, as the second call finds scanning_ already cleared. It is cleared
// before ShowCurrentFolder, which would otherwise return early.
void TFormBrowser::OwnerScanning(bool running) {
    ownerIsScanning_ = running;
    if (running || !scanning_) return;
    scanning_ = false;
    ShowCurrentFolder();
}

// Return and keypad Enter are consumed even when no item is current, so neither travels on to the
// list or the window.
bool TFormBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DirectoryListBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QTreeWidgetItem* item = DirectoryListBox->currentItem()) OpenFolder(ItemFolder(*item));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on the first show only; later shows keep the place the user moved it to.
    if (placedOnScreen_) return;
    placedOnScreen_ = true;
    CentreOnScreen(*this);
}
