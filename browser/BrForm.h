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
class TRuvOruraz;

// The folder browser window "FormBrowser": the user picks a folder and OK
// lists every texture of its whole tree in the main window and loads the
// first one. Created hidden at start-up; the main window's "Browse with
// subdir" command shows it, OK or the close button hides it again.
class TFormBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TFormBrowser(TRuvOruraz* viewer, QWidget* parent = nullptr);

    TRuvOruraz* Viewer;  // the main window whose file list OK replaces; not owned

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildComponents();
    void FillDriveComboBox();
    void RebuildFolderList();
    void ShowCurrentFolder();
    void SetLabelText(const QString& text);
    void ShowScanProgress(int foldersScanned, int texturesFound);

    std::string folder_;
    bool scanning_ = false;  // a scan started by OK is under way
    bool placedOnScreen_ = false;
};
