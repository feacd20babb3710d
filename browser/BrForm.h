#pragma once
// How the browser reports failure: it does not. A folder that cannot be
// listed shows no subfolders; the scan and load that OK starts report
// through the main window (see MnForm.h).
#include <QWidget>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The folder browser window "FormBrowser": the user picks a folder and OK
// reports it (FolderChosen), for its owner to list every texture of the whole
// tree and load the first one. Created hidden at start-up; the main window's
// "Browse with subdir" command shows it, OK or the close button hides it
// again. It knows nothing of the main window: the owner wires the two.
class TFormBrowser : public QWidget {
    Q_OBJECT
public:
    // `owner`: the window it belongs to, which it stays in front of.
    explicit TFormBrowser(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QTreeWidget* DirectoryListBox = nullptr;
    QComboBox* DriveComboBox = nullptr;
    QPushButton* Button1 = nullptr;

    // The folder list's current folder ("/" or a path without trailing '/').
    const std::string& CurrentFolder() const { return folder_; }
    // Makes `folder` the current folder and rebuilds the list around it; a
    // relative path is taken from the current folder.
    void OpenFolder(const std::string& folder);
    // The folder an item of the folder list stands for.
    static std::string ItemFolder(const QTreeWidgetItem& item);
    // The DirPath that OK would scan: the selected item's folder (the
    // current one when nothing is selected), ending in one '/'.
    std::string SelectedFolderToScan() const;

    void Button1Click();

    // While the owner's scan lets events through, OK does nothing; the end
    // of the scan that OK asked for gives the label its folder back.
    void OwnerScanning(bool running);
    // "Scanning... F folders, T textures" in the label while the scan that
    // OK asked for runs.
    void ShowScanProgress(int foldersScanned, int texturesFound);

signals:
    // OK: the folder whose tree is to be listed, ending in one '/'. The
    // receiver scans it and loads its first texture before this returns.
    void FolderChosen(const std::string& dirPath);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildComponents();
    void FillDriveComboBox();
    void RebuildFolderList();
    void ShowCurrentFolder();
    void SetLabelText(const QString& text);

    std::string folder_;
    bool scanning_ = false;  // a scan started by OK is under way
    bool ownerIsScanning_ = false;
    bool placedOnScreen_ = false;
};
