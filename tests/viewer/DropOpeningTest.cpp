// Drops on the main window: a texture file opens as Open does, a folder lists
// its whole tree as the browser's OK does, and anything else is refused while
// it is dragged (so the cursor shows that it cannot be dropped).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/StatusPanels.h"

namespace {

QMimeData* UrlsOf(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

QUrl Local(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

class DropOpeningTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ShownWindowTest::SetUp();
        for (const char* name : {"a.paa", "b.pac", "sub/c.paa", "sub/deeper/d.paa"}) {
            std::filesystem::create_directories(std::filesystem::path(folder.File(name)).parent_path());
            WriteCoordinateTexture(folder.File(name), 4, 4);
        }
        WriteBytes(folder.File("notes.txt"), {'h', 'i'});
    }

    // Drags the data over the middle of the window: whether it is taken,
    // and after a drop, what the window then does.
    bool DragEnter(QMimeData* data) {
        mime_.reset(data);
        const QPoint middle = window.rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction | Qt::LinkAction, mime_.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        return enter.isAccepted();
    }

    bool Drop(QMimeData* data) {
        if (!DragEnter(data)) return false;
        QDropEvent drop(QPointF(window.rect().center()), Qt::CopyAction | Qt::LinkAction, mime_.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    std::unique_ptr<QMimeData> mime_;
};

TEST_F(DropOpeningTest, ATextureFileOpensWithItsFolderAsTheList) {
    ASSERT_TRUE(Drop(UrlsOf({Local(folder.File("b.pac"))})));
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(window.FileName, folder.File("b.pac"));
    EXPECT_EQ(window.DirPath, folder.Path() + '/');
    EXPECT_EQ(window.FileList, (std::vector<std::string>{folder.File("a.paa"), folder.File("b.pac")}));
    EXPECT_EQ(window.FileIndex, 1);
    EXPECT_EQ(window.PanelText(StatusPanel::Position), "2/2");
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [b.pac]");
}

TEST_F(DropOpeningTest, AFolderListsItsWholeTreeAndShowsItsFirstTexture) {
    ASSERT_TRUE(Drop(UrlsOf({Local(folder.File("sub"))})));
    EXPECT_EQ(window.DirPath, folder.File("sub/"));
    EXPECT_EQ(window.FileList, (std::vector<std::string>{folder.File("sub/c.paa"), folder.File("sub/deeper/d.paa")}));
    EXPECT_EQ(window.FileName, folder.File("sub/c.paa"));
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(window.PanelText(StatusPanel::Position), "1/2");
}

TEST_F(DropOpeningTest, OtherDropsAreRefusedAndChangeNothing) {
    Open(folder.File("a.paa"));
    const QList<QUrl> refused[] = {
        {Local(folder.File("notes.txt"))},
        {Local(folder.File("missing.paa"))},
        {Local(folder.File("a.paa")), Local(folder.File("b.pac"))},
        {QUrl(QStringLiteral("https://example.org/a.paa"))},
        {},
    };
    for (const QList<QUrl>& urls : refused) {
        EXPECT_FALSE(DragEnter(UrlsOf(urls))) << urls.size();
        EXPECT_FALSE(Drop(UrlsOf(urls)));
    }
    auto* text = new QMimeData;
    text->setText(QString::fromStdString(folder.File("b.pac")));
    EXPECT_FALSE(DragEnter(text));
    EXPECT_EQ(window.FileName, folder.File("a.paa"));
    EXPECT_EQ(window.FileList.size(), 2u);
    EXPECT_TRUE(Dialogs().Messages.empty());
}

}  // namespace
