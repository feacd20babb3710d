// FormCreate and the command-line argument, and the real program's start and end.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <filesystem>

#include "library/TextureModel.h"
#include "platform/qt/ApplicationTitle.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { Dialogs().Clear(); }

    static void ExpectEmptyWindow(const TRuvOruraz& window) {
        EXPECT_FALSE(window.Loaded);
        EXPECT_TRUE(window.FileName.empty());
        EXPECT_TRUE(window.FileList.empty());
        EXPECT_EQ(window.FileIndex, 0);
        EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz");
        EXPECT_EQ(ApplicationTitle(), "Vorel RuvOruraz");
        for (int panel = 0; panel < 3; ++panel) EXPECT_EQ(window.PanelText(panel), "") << panel;
        EXPECT_TRUE(window.Img->Picture().isNull());
        EXPECT_EQ(window.Img->size(), QSize(105, 105));
        EXPECT_TRUE(Dialogs().Messages.empty());
    }

    TemporaryFolder folder;
};

TEST_F(StartupTest, WithoutArgumentsTheWindowOpensEmptyWithDefaults) {
    TRuvOruraz window;
    ExpectEmptyWindow(window);
    EXPECT_TRUE(window.ShowRGB);
    EXPECT_TRUE(window.ShowAlpha);
    EXPECT_TRUE(window.ShowRGB1->isChecked());
    EXPECT_TRUE(window.ShowAlpha1->isChecked());
    EXPECT_EQ(window.Zoom, 0.0);
    EXPECT_EQ(window.LoadTime, 0.0);
    EXPECT_EQ(window.RenderTime, 0.0);
    ASSERT_NE(window.Model, nullptr);
    EXPECT_FALSE(window.Model->HasShown());
    EXPECT_EQ(window.DirPath, QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    EXPECT_NE(window.DirPath.back(), '/');
    EXPECT_EQ(window.size(), QSize(823, 540));
}

TEST_F(StartupTest, FolderOrMissingFileOpensNothingAndCreatesNothing) {
    const std::string missing = folder.File("missing.paa");
    for (const std::string& argument : {folder.Path() + '/', missing, std::string()}) {
        TRuvOruraz window({argument});
        ExpectEmptyWindow(window);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(StartupTest, OnlyTheFirstArgumentCounts) {
    WriteSolidDxt1(folder.File("second.paa"), 4, 4);
    TRuvOruraz window({folder.File("missing.paa"), folder.File("second.paa")});
    ExpectEmptyWindow(window);
}

TEST_F(StartupTest, BadTextureShowsItsBoxBeforeTheWindowAppears) {
    WriteTruncatedTexture(folder.File("bad.paa"));
    TRuvOruraz window({folder.File("bad.paa")});
    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    EXPECT_EQ(Dialogs().Messages[0].text,
              "Error on opening :" + QString::fromStdString(folder.File("bad.paa")) + ": no level");
    EXPECT_FALSE(Dialogs().Messages[0].parentVisible);
    EXPECT_EQ(window.PanelText(1), "Error on Opening");
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz");
}

TEST_F(StartupTest, GoodTextureIsOpenedWithItsFolderListed) {
    WriteSolidDxt1(folder.File("a.paa"), 8, 4);
    WriteSolidDxt1(folder.File("b.paa"), 4, 4);
    TRuvOruraz window({folder.File("b.paa")});
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(window.DirPath, folder.Path() + '/');
    EXPECT_EQ(window.FileList, (std::vector<std::string>{folder.File("a.paa"), folder.File("b.paa")}));
    EXPECT_EQ(window.FileIndex, 1);
    EXPECT_EQ(window.PanelText(1), "2/2");
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [b.paa]");
    EXPECT_EQ(ApplicationTitle(), "Vorel RuvOruraz [b.paa]");
}

TEST_F(StartupTest, BareFileNameIsFoundInTheCurrentFolder) {
    WriteSolidDxt1(folder.File("a.paa"), 4, 4);
    WriteSolidDxt1(folder.File("b.paa"), 4, 4);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    {
        TRuvOruraz window({"b.paa"});
        EXPECT_TRUE(window.Loaded);
        EXPECT_EQ(window.DirPath, "./");
        EXPECT_EQ(window.FileIndex, 1);
        EXPECT_EQ(window.PanelText(1), "2/2");
        EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [b.paa]");
    }
    std::filesystem::current_path(previous);
}

TEST_F(StartupTest, FlagsChangedBeforeAnyLoadApplyToTheNextLoad) {
    WriteSolidDxt1(folder.File("a.paa"), 4, 4);
    TRuvOruraz window;
    window.ShowAlpha1Click();
    EXPECT_FALSE(window.ShowAlpha);
    EXPECT_FALSE(window.ShowAlpha1->isChecked());
    EXPECT_EQ(window.PanelText(0), "");
    window.OpenFile(folder.File("a.paa"));
    EXPECT_EQ(window.PanelText(0), "4x4 DXT1 (Draw:  Alpha= off)");
}

// The program itself: it starts, shows its window and ends with exit code 0.
TEST_F(StartupTest, ProgramRunsAndEndsWithExitCodeZero) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("RUVO_SCREENSHOT", QString::fromStdString(folder.File("shot.png")));
    environment.insert("RUVO_SCREENSHOT_DELAY_MS", "50");
    program.setProcessEnvironment(environment);
    program.start(RUVO_VIEWER_BINARY, {QString::fromStdString(folder.File("missing.paa"))});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.File("shot.png")));
}

// --help and --version print and exit before any window exists: with no
// display to connect to, the program would otherwise fail to start.
TEST_F(StartupTest, HelpAndVersionAnswerWithoutAWindow) {
    struct Case {
        QString argument;
        QString start;
        QString within;
    } cases[] = {
        {"--help", "Usage: ruvoruraz [TEXTURE]\n", "--version"},
        {"-h", "Usage: ruvoruraz [TEXTURE]\n", "--version"},
        {"--version", "ruvoruraz " RUVO_TEST_VERSION "\n", "License GPLv3+: GNU GPL version 3 or later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        program.setProcessEnvironment(environment);
        program.start(RUVO_VIEWER_BINARY, {c.argument});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 0);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(c.start)) << out.toStdString();
        EXPECT_TRUE(out.contains(c.within)) << out.toStdString();
        EXPECT_EQ(program.readAllStandardError(), "");
    }
}

}  // namespace
