// The folder browser window through real clicks and keys: the folder list,
// opening versus selecting, OK scanning a whole tree into the main window,
// the scan guard, the progress shown while a tree is scanned, and the label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>

#include "browser/BrForm.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"

namespace {

using Paths = std::vector<std::string>;
namespace fs = std::filesystem;

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

class BrowserWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs().Clear();
        window.FormBrowser = &browser;
    }

    void TearDown() override { browser.hide(); }

    // The temporary folder as the list names it, without a trailing '/'.
    std::string Root() const { return folder.Path(); }
    std::string Under(const std::string& relative) const { return Root() + '/' + relative; }

    void MakeFolders(std::initializer_list<const char*> relatives) {
        for (const char* relative : relatives) fs::create_directories(Under(relative));
    }
    void Texture(const std::string& relative) { WriteSolidDxt1(Under(relative), 4, 4); }

    // Shown through the main window's command, as the user would.
    void ShowBrowser() {
        window.Browserwithsubdir1Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }

    // The list's items from top to bottom.
    std::vector<QTreeWidgetItem*> Items() const {
        std::vector<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(browser.DirectoryListBox); *it; ++it) items.push_back(*it);
        return items;
    }
    Paths Captions() const {
        Paths captions;
        for (QTreeWidgetItem* item : Items()) captions.push_back(item->text(0).toStdString());
        return captions;
    }
    Paths Folders() const {
        Paths folders;
        for (QTreeWidgetItem* item : Items()) folders.push_back(TFormBrowser::ItemFolder(*item));
        return folders;
    }
    QTreeWidgetItem* ItemFor(const std::string& folderPath) const {
        for (QTreeWidgetItem* item : Items())
            if (TFormBrowser::ItemFolder(*item) == folderPath) return item;
        ADD_FAILURE() << "no item for " << folderPath;
        return nullptr;
    }
    std::string SelectedFolder() const {
        const QList<QTreeWidgetItem*> selected = browser.DirectoryListBox->selectedItems();
        return selected.size() == 1 ? TFormBrowser::ItemFolder(*selected.front()) : std::string("<none>");
    }

    void Click(QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(browser.DirectoryListBox->viewport(), Qt::LeftButton, {},
                          browser.DirectoryListBox->visualItemRect(item).center());
    }
    // The whole sequence a window system delivers: press, release, double
    // click, release (QTest's double click alone sends only the third).
    void DoubleClick(QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        QWidget* viewport = browser.DirectoryListBox->viewport();
        const QPoint at = browser.DirectoryListBox->visualItemRect(item).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
    void ClickOk() { QTest::mouseClick(browser.Button1, Qt::LeftButton); }

    // Captions and folders of the levels from "/" down to the temporary folder.
    Paths RootLevelCaptions() const {
        Paths captions{"/"};
        for (const fs::path& name : fs::path(Root()).relative_path()) captions.push_back(name.string());
        return captions;
    }

    TemporaryFolder folder;
    TRuvOruraz window;
    TFormBrowser browser{&window};
};

TEST_F(BrowserWindowTest, WindowAndControlsAreLaidOutAsDesigned) {
    EXPECT_EQ(browser.windowTitle(), "Select Directory");
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(browser.minimumSize(), QSize(198, 338));
    EXPECT_EQ(browser.maximumSize(), QSize(198, 338));
    EXPECT_FALSE(browser.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(browser.windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(browser.Label1->pos(), QPoint(8, 16));
    EXPECT_EQ(browser.Label1->height(), 13);
    EXPECT_EQ(browser.DirectoryListBox->geometry(), QRect(8, 32, 185, 233));
    EXPECT_EQ(browser.DriveComboBox->geometry(), QRect(8, 272, 185, 19));
    EXPECT_EQ(browser.Button1->geometry(), QRect(56, 304, 75, 25));
    EXPECT_EQ(browser.Button1->text(), "OK");
    EXPECT_FALSE(browser.Button1->isDefault());
    EXPECT_FALSE(browser.Button1->autoDefault());

    ShowBrowser();
    const QRect desktop = browser.screen()->availableGeometry();
    EXPECT_LE((browser.frameGeometry().center() - desktop.center()).manhattanLength(), 2);
    EXPECT_EQ(browser.DirectoryListBox->visualItemRect(Items().front()).height(), 16);

    // Tab order: folder list, drive selector, OK; the label takes no focus.
    browser.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    EXPECT_EQ(QApplication::focusWidget(), browser.DirectoryListBox);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), browser.DriveComboBox);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), browser.Button1);
    EXPECT_EQ(browser.Label1->focusPolicy(), Qt::NoFocus);
}

TEST_F(BrowserWindowTest, StartsAtTheWorkingFolder) {
    const std::string working = fs::current_path().string();
    EXPECT_EQ(browser.CurrentFolder(), working);
    EXPECT_EQ(SelectedFolder(), working);
    EXPECT_EQ(browser.SelectedFolderToScan(), working == "/" ? working : working + '/');
}

TEST_F(BrowserWindowTest, ListShowsEachLevelThenTheSubfoldersSorted) {
    MakeFolders({"outer/inner/b", "outer/inner/.hidden", "outer/inner/A", "outer/inner/a", "outer/inner/a/deeper"});
    Texture("outer/inner/f.paa");
    fs::create_directory_symlink(Under("outer"), Under("outer/inner/link"));

    browser.OpenFolder(Under("outer/inner"));

    Paths captions = RootLevelCaptions();
    for (const char* name : {"outer", "inner", ".hidden", "A", "a", "b", "link"}) captions.push_back(name);
    EXPECT_EQ(Captions(), captions);
    Paths folders = Folders();
    const Paths tail(folders.end() - 7, folders.end());
    EXPECT_EQ(tail, (Paths{Under("outer"), Under("outer/inner"), Under("outer/inner/.hidden"), Under("outer/inner/A"),
                           Under("outer/inner/a"), Under("outer/inner/b"), Under("outer/inner/link")}));
    EXPECT_EQ(folders.front(), "/");
    EXPECT_EQ(SelectedFolder(), Under("outer/inner"));
    EXPECT_EQ(browser.CurrentFolder(), Under("outer/inner"));

    // A link to a folder opens under its own path.
    ShowBrowser();
    DoubleClick(ItemFor(Under("outer/inner/link")));
    EXPECT_EQ(browser.CurrentFolder(), Under("outer/inner/link"));
    EXPECT_EQ(Captions().back(), "inner");
}

TEST_F(BrowserWindowTest, FolderThatCannotBeReadShowsItsPathAlone) {
    MakeFolders({"gone/sub"});
    browser.OpenFolder(Under("gone"));
    ASSERT_EQ(Captions().back(), "sub");
    fs::remove_all(Under("gone"));

    browser.OpenFolder(Under("gone"));
    Paths captions = RootLevelCaptions();
    captions.push_back("gone");
    EXPECT_EQ(Captions(), captions);
    EXPECT_EQ(SelectedFolder(), Under("gone"));
}

TEST_F(BrowserWindowTest, SingleClickSelectsAndDoubleClickOrEnterOpens) {
    MakeFolders({"one/deep", "two"});
    browser.OpenFolder(Root());
    ShowBrowser();
    const Paths atRoot = Captions();

    Click(ItemFor(Under("two")));
    EXPECT_EQ(browser.CurrentFolder(), Root());
    EXPECT_EQ(Captions(), atRoot);
    EXPECT_EQ(SelectedFolder(), Under("two"));
    EXPECT_EQ(browser.SelectedFolderToScan(), Under("two/"));

    DoubleClick(ItemFor(Under("one")));
    EXPECT_EQ(browser.CurrentFolder(), Under("one"));
    EXPECT_EQ(Captions().back(), "deep");
    EXPECT_EQ(SelectedFolder(), Under("one"));
    EXPECT_TRUE(browser.Label1->text().endsWith("/one")) << browser.Label1->text().toStdString();

    // Enter opens the selected item: here the level above.
    Click(ItemFor(Root()));
    QTest::keyClick(browser.DirectoryListBox, Qt::Key_Return);
    EXPECT_EQ(browser.CurrentFolder(), Root());
    EXPECT_EQ(Captions(), atRoot);
    EXPECT_EQ(SelectedFolder(), Root());

    // The keypad's Enter after moving down to the first subfolder.
    QTest::keyClick(browser.DirectoryListBox, Qt::Key_Down);
    QTest::keyClick(browser.DirectoryListBox, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(browser.CurrentFolder(), Under("one"));
    EXPECT_TRUE(browser.isVisible());
}

TEST_F(BrowserWindowTest, OkListsTheWholeTreeLoadsTheFirstTextureAndHides) {
    MakeFolders({"sub1", "sub2"});
    Texture("sub1/a.paa");
    Texture("sub1/b.pac");
    Texture("sub2/c.paa");
    Texture("sub2/skip.bmp");
    browser.OpenFolder(Root());
    ShowBrowser();
    const QString label = browser.Label1->text();

    ClickOk();
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(window.DirPath, folder.Path() + '/');
    EXPECT_EQ(window.FileList, (Paths{Under("sub1/a.paa"), Under("sub1/b.pac"), Under("sub2/c.paa")}));
    EXPECT_EQ(window.FileIndex, 0);
    EXPECT_EQ(window.FileName, Under("sub1/a.paa"));
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(window.PanelText(1), "1/3");
    EXPECT_EQ(browser.Label1->text(), label);

    const struct {
        const char* file;
        const char* position;
    } walk[] = {{"sub1/b.pac", "2/3"}, {"sub2/c.paa", "3/3"}, {"sub1/a.paa", "1/3"}};
    for (const auto& step : walk) {
        window.nextFile1Click();
        EXPECT_EQ(window.FileName, Under(step.file));
        EXPECT_EQ(window.PanelText(1), step.position);
    }
    EXPECT_TRUE(Dialogs().Messages.empty());
}

TEST_F(BrowserWindowTest, SelectedFolderIsScannedAndKeptBetweenShowings) {
    MakeFolders({"sub1", "sub2"});
    Texture("sub1/a.paa");
    Texture("sub2/c.paa");
    browser.OpenFolder(Root());
    ShowBrowser();

    Click(ItemFor(Under("sub2")));
    ClickOk();
    EXPECT_EQ(window.DirPath, Under("sub2/"));
    EXPECT_EQ(window.FileList, (Paths{Under("sub2/c.paa")}));
    EXPECT_EQ(window.PanelText(1), "1/1");

    ShowBrowser();
    EXPECT_EQ(browser.CurrentFolder(), Root());
    EXPECT_EQ(SelectedFolder(), Under("sub2"));

    // The close button hides the window; it comes back as it was.
    browser.close();
    EXPECT_FALSE(browser.isVisible());
    ShowBrowser();
    EXPECT_EQ(browser.CurrentFolder(), Root());
    EXPECT_EQ(SelectedFolder(), Under("sub2"));
}

TEST_F(BrowserWindowTest, RootFolderIsScannedWithASingleSlash) {
    // Only the choice is checked here: scanning the whole disk has no place in a test.
    browser.OpenFolder(Root());
    ShowBrowser();
    Click(Items().front());
    EXPECT_EQ(SelectedFolder(), "/");
    EXPECT_EQ(browser.SelectedFolderToScan(), "/");
    EXPECT_EQ(browser.CurrentFolder(), Root());

    DoubleClick(Items().front());
    EXPECT_EQ(browser.CurrentFolder(), "/");
    EXPECT_EQ(Captions().front(), "/");
    EXPECT_EQ(SelectedFolder(), "/");
    EXPECT_EQ(browser.SelectedFolderToScan(), "/");
    EXPECT_EQ(browser.Label1->text(), "/");
    for (const std::string& path : Folders()) {
        EXPECT_EQ(path.rfind("//", 0), std::string::npos) << path;
        EXPECT_EQ(path.find('/', 1), std::string::npos) << path;
    }
}

TEST_F(BrowserWindowTest, TreeWithoutTexturesHidesAndKeepsThePictureOnShow) {
    MakeFolders({"shown", "empty/deeper"});
    WriteCoordinateTexture(Under("shown/x.paa"), 8, 8);
    WriteSolidDxt1(Under("empty/deeper/not-a-texture.dds"), 4, 4);
    window.OpenFile(Under("shown/x.paa"));
    ASSERT_TRUE(window.Loaded);
    const auto pixel = ShownPixel(window, 5, 3);

    browser.OpenFolder(Under("empty"));
    ShowBrowser();
    ClickOk();
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(window.DirPath, Under("empty/"));
    EXPECT_TRUE(window.FileList.empty());
    EXPECT_EQ(window.FileName, Under("shown/x.paa"));
    EXPECT_EQ(window.FileIndex, 0);
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(ShownPixel(window, 5, 3), pixel);
    EXPECT_EQ(window.PanelText(1), "1/1");

    window.nextFile1Click();
    window.LastFile1Click();
    EXPECT_EQ(window.FileName, Under("shown/x.paa"));
    EXPECT_TRUE(Dialogs().Messages.empty());
}

TEST_F(BrowserWindowTest, OkDoesNothingWhileAScanLetsEventsThrough) {
    MakeFolders({"a", "b"});
    Texture("a/x.paa");
    Texture("b/y.paa");
    browser.OpenFolder(Under("b"));
    ShowBrowser();

    // During the main window's own scan.
    bool ranDuringScan = false;
    QTimer::singleShot(0, &browser, [&] {
        ranDuringScan = window.ScanInProgress();
        ClickOk();
    });
    window.OpenFile(Under("a/x.paa"));
    EXPECT_TRUE(ranDuringScan);
    EXPECT_TRUE(browser.isVisible());
    EXPECT_EQ(window.DirPath, Under("a/"));
    EXPECT_EQ(window.FileList, (Paths{Under("a/x.paa")}));

    // And during the browser's own: a second OK on another folder is ignored.
    browser.OpenFolder(Root());
    ranDuringScan = false;
    QTimer::singleShot(0, &browser, [&] {
        ranDuringScan = window.ScanInProgress();
        Click(ItemFor(Under("b")));
        ClickOk();
    });
    ClickOk();
    EXPECT_TRUE(ranDuringScan);
    EXPECT_EQ(window.DirPath, folder.Path() + '/');
    EXPECT_EQ(window.FileList, (Paths{Under("a/x.paa"), Under("b/y.paa")}));
    EXPECT_FALSE(browser.isVisible());
}

TEST_F(BrowserWindowTest, ScanShowsItsProgressAndRestoresTheLabel) {
    MakeFolders({"a", "b", "c"});
    Texture("a/x.paa");
    Texture("b/y.paa");
    Texture("b/z.pac");
    browser.OpenFolder(Root());
    ShowBrowser();
    const QString label = browser.Label1->text();

    // Connected after the browser, so each entry is the label as it was left.
    QStringList seen;
    bool recording = true;
    QObject::connect(&window, &TRuvOruraz::ScanProgressed, &browser, [&](int, int) {
        if (recording) seen << browser.Label1->text();
    });

    // The main window's short scans leave the label alone.
    window.OpenFile(Under("a/x.paa"));
    EXPECT_EQ(seen, QStringList{label});
    seen.clear();

    PaintCounter paints(browser.Label1);
    QString shownWhileScanning;
    QStringList largeCounts;
    QTimer::singleShot(0, &browser, [&] {
        shownWhileScanning = browser.Label1->text();
        paints.Count = 0;
        // Counts too wide for the whole sentence show alone, and never wider
        // than the list, however large.
        recording = false;
        for (const auto& [folders, textures] : {std::pair{123456, 7654}, std::pair{2000000000, 2000000000}}) {
            emit window.ScanProgressed(folders, textures);
            largeCounts << browser.Label1->text();
            EXPECT_LE(browser.Label1->width(), 185);
            EXPECT_LE(browser.Label1->fontMetrics().horizontalAdvance(browser.Label1->text()), 185);
        }
        recording = true;
    });
    ClickOk();
    EXPECT_EQ(seen, (QStringList{"Scanning... 1 folders, 1 textures", "Scanning... 2 folders, 3 textures",
                                 "Scanning... 3 folders, 3 textures", "Scanning... 4 folders, 3 textures"}));
    EXPECT_EQ(shownWhileScanning, "Scanning... 1 folders, 1 textures");
    ASSERT_EQ(largeCounts.size(), 2);
    EXPECT_EQ(largeCounts[0], "123456 folders, 7654 textures");
    EXPECT_TRUE(largeCounts[1].startsWith("2000000000 folders")) << largeCounts[1].toStdString();
    EXPECT_GT(paints.Count, 0);  // the count was painted as the scan went on
    EXPECT_EQ(browser.Label1->text(), label);
    EXPECT_EQ(window.FileList.size(), 3u);
}

TEST_F(BrowserWindowTest, LabelElidesTheFirstFoldersOfADeepPath) {
    const std::string deep = "a_rather_long_folder_name_1/a_rather_long_folder_name_2/a_rather_long_folder_name_3";
    MakeFolders({deep.c_str()});
    browser.OpenFolder(Under(deep));
    ShowBrowser();

    const QString shown = browser.Label1->text();
    EXPECT_TRUE(shown.startsWith("/.../")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/a_rather_long_folder_name_3")) << shown.toStdString();
    const QFontMetrics metrics = browser.Label1->fontMetrics();
    EXPECT_LE(metrics.horizontalAdvance(shown), 185);
    EXPECT_GE(browser.Label1->width(), metrics.horizontalAdvance(shown));
    // As many trailing folders as fit: one more would not.
    const QString tail = shown.mid(4);
    const QString full = QString::fromStdString(Under(deep));
    const qsizetype cut = full.lastIndexOf('/', full.size() - tail.size() - 1);
    EXPECT_GT(metrics.horizontalAdvance("/..." + full.mid(cut)), 185) << shown.toStdString();

    // It follows the current folder.
    DoubleClick(Items().front());
    EXPECT_EQ(browser.Label1->text(), "/");
}

TEST_F(BrowserWindowTest, DriveSelectorListsMountsAndChangesNothingElse) {
    ASSERT_GE(browser.DriveComboBox->count(), 1);
    for (int i = 0; i < browser.DriveComboBox->count(); ++i)
        EXPECT_TRUE(browser.DriveComboBox->itemText(i).startsWith('/'))
            << browser.DriveComboBox->itemText(i).toStdString();
    EXPECT_EQ(browser.DriveComboBox->currentText(),
              QStorageInfo(QString::fromStdString(browser.CurrentFolder())).rootPath());

    MakeFolders({"sub"});
    browser.OpenFolder(Root());
    ShowBrowser();
    const Paths before = Captions();
    const int index = browser.DriveComboBox->currentIndex();
    QTest::keyClick(browser.DriveComboBox, index + 1 < browser.DriveComboBox->count() ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(browser.CurrentFolder(), Root());
    EXPECT_EQ(Captions(), before);
    EXPECT_EQ(SelectedFolder(), Root());
}

}  // namespace
