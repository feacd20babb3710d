// File > Properties (Ctrl+I): the window beside the main one shows what the
// file of the texture on show says about itself, follows every step, and
// says what failed for a texture that could not be shown; the main window's
// texts and keys stay as they were. The expected texts are read off the
// sample's bytes by hand.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <filesystem>

#include "library/PictureAsTexture.h"
#include "tests/support/PatternPicture.h"
#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/PropertiesForm.h"
#include "viewer/StatusPanels.h"

namespace {

namespace fs = std::filesystem;

QStringList Row(const QTableWidget* table, int row) {
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

class PropertiesWindowTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ShownWindowTest::SetUp();
        lzo = folder.File("a_rings_lzo.paa");
        fs::copy_file(std::string(RUVO_SAMPLES_DIR) + "/rings_dxt5_lzo.paa", lzo);
        Open(lzo);
    }

    QStringList MainTexts() const {
        return {window.PanelText(StatusPanel::Size), window.PanelText(StatusPanel::Position),
                window.PanelText(StatusPanel::Timings), window.windowTitle()};
    }

    std::string lzo;
};

TEST_F(PropertiesWindowTest, CtrlIShowsTheFactsOfTheLzoSampleBesideTheWindow) {
    const QStringList before = MainTexts();
    Press(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(window.FormProperties);
    const TFormProperties& properties = *window.FormProperties;
    EXPECT_TRUE(properties.isVisible());
    EXPECT_EQ(properties.windowTitle(), "Properties");
    // The main window keeps the keys and every text.
    EXPECT_TRUE(window.isActiveWindow());
    EXPECT_EQ(MainTexts(), before);

    EXPECT_EQ(properties.PathText->text(), QString::fromStdString(lzo));
    EXPECT_EQ(properties.FileSizeText->text(), "57022 bytes");
    EXPECT_EQ(properties.FormatText->text(), "DXT5 (0xFF05)");
    EXPECT_EQ(properties.StatusText->text(), "Shown");

    // The records at the "SFFO" positions: width field 0x8100 (LZO, 256),
    // height 256, stored size 0x009F6F; 40815 / (64 x 64 blocks x 16) = 0.6228.
    const QTableWidget* levels = properties.LevelTable;
    ASSERT_EQ(levels->rowCount(), 9);
    EXPECT_EQ(Row(levels, 0), (QStringList{"0", "256x256", "40815", "lzo", "0.6228"}));
    EXPECT_EQ(Row(levels, 1), (QStringList{"1", "128x128", "11379", "lzo", "0.6945"}));
    // One whole block of 16 bytes in a stream of 17.
    EXPECT_EQ(Row(levels, 8), (QStringList{"8", "1x1", "17", "lzo", "1.0625"}));

    // In file order: "CGVA" 64 64 64 93, "CXAM" FF FF FF FF, "GALF" 1,
    // "ZIWS" 02 03 04 05, "SFFO" of 16 positions.
    const QTableWidget* tags = properties.TagTable;
    ASSERT_EQ(tags->rowCount(), 5);
    EXPECT_EQ(Row(tags, 0), (QStringList{"CGVA", "4", "#93646464"}));
    EXPECT_EQ(Row(tags, 1), (QStringList{"CXAM", "4", "#FFFFFFFF"}));
    EXPECT_EQ(Row(tags, 2), (QStringList{"GALF", "4", "1 interpolated"}));
    EXPECT_EQ(Row(tags, 3), (QStringList{"ZIWS", "4", "02 03 04 05"}));
    EXPECT_EQ(Row(tags, 4), (QStringList{"SFFO", "64",
                                         "144, 40966, 52352, 55676, 56619, 56872, 56947, 56974, 56998, 0, 0, 0, 0, "
                                         "0, 0, 0"}));
    // A swatch for each colour, alpha included; none for the others.
    const int swatch = TFormProperties::SwatchColourRole;
    EXPECT_EQ(tags->item(0, 2)->data(swatch).value<QColor>(), QColor(0x64, 0x64, 0x64, 0x93));
    EXPECT_EQ(tags->item(1, 2)->data(swatch).value<QColor>(), QColor(255, 255, 255, 255));
    for (int row = 0; row < 5; ++row) EXPECT_EQ(tags->item(row, 2)->data(Qt::DecorationRole).isValid(), row < 2) << row;

    // On the screen, whatever room it leaves beside the main window.
    EXPECT_TRUE(window.screen()->availableGeometry().contains(properties.frameGeometry()));
}

TEST_F(PropertiesWindowTest, ItFollowsEveryStepAndSaysWhatFailed) {
    // b: an LZO top level that expands to nothing, with a "GALF" of 2.
    const std::string broken = folder.File("b_broken.paa");
    const std::vector<uint8_t> alphaTag = {'G', 'G', 'A', 'T', 'G', 'A', 'L', 'F', 4, 0, 0, 0, 2, 0, 0, 0};
    WriteStoredLevels(broken, 0xFF05, {{0x8000 | 4, 4, {0x11, 0, 0}}}, alphaTag);
    // c: its header ends inside an "SFFO" block that claims 16 positions.
    const std::string cut = folder.File("c_cut.paa");
    WriteBytes(cut, {0x01, 0xFF, 'G', 'G', 'A', 'T', 'S', 'F', 'F', 'O', 64, 0, 0, 0,   100, 0, 0,
                     0,    200,  0,   0,   0,   44,  1,   0,   0,   144, 1,  0, 0, 244, 1,   0, 0});
    // d: listed, then gone.
    const std::string gone = folder.File("d_gone.paa");
    WriteSolidDxt1(gone, 4, 4);
    Open(lzo);
    fs::remove(gone);
    Press(Qt::Key_I, Qt::ControlModifier);
    const TFormProperties& properties = *window.FormProperties;

    Press(Qt::Key_Right);
    EXPECT_EQ(window.PanelText(StatusPanel::Position), "Error on Opening");
    EXPECT_EQ(properties.PathText->text(), QString::fromStdString(broken));
    EXPECT_EQ(properties.FileSizeText->text(), QString::number(fs::file_size(broken)) + " bytes");
    EXPECT_EQ(properties.FormatText->text(), "DXT5 (0xFF05)");
    EXPECT_EQ(properties.StatusText->text(), "Failed: level 0: broken LZO stream");
    ASSERT_EQ(properties.LevelTable->rowCount(), 1);
    EXPECT_EQ(Row(properties.LevelTable, 0), (QStringList{"0", "4x4", "3", "lzo", "0.1875"}));
    ASSERT_EQ(properties.TagTable->rowCount(), 1);
    EXPECT_EQ(Row(properties.TagTable, 0), (QStringList{"GALF", "4", "2 cut-out"}));

    Press(Qt::Key_Right);
    EXPECT_EQ(properties.PathText->text(), QString::fromStdString(cut));
    EXPECT_TRUE(properties.StatusText->text().startsWith("Failed: ")) << properties.StatusText->text().toStdString();
    ASSERT_EQ(properties.TagTable->rowCount(), 1);
    EXPECT_EQ(Row(properties.TagTable, 0), (QStringList{"SFFO", "64", "100, 200, 300, 400, 500 (cut short)"}));

    Press(Qt::Key_Right);
    EXPECT_EQ(window.PanelText(StatusPanel::Position), "Wrong Format");
    EXPECT_EQ(properties.PathText->text(), QString::fromStdString(gone));
    EXPECT_EQ(properties.StatusText->text(), "Failed: the file cannot be opened");
    EXPECT_EQ(properties.FileSizeText->text(), "");
    EXPECT_EQ(properties.FormatText->text(), "");
    EXPECT_EQ(properties.LevelTable->rowCount(), 0);
    EXPECT_EQ(properties.TagTable->rowCount(), 0);

    // Round to the sample: shown again.
    Press(Qt::Key_Right);
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(properties.PathText->text(), QString::fromStdString(lzo));
    EXPECT_EQ(properties.StatusText->text(), "Shown");
    EXPECT_EQ(properties.LevelTable->rowCount(), 9);
}

// A picture's own size and the size of the texture it would make, each
// named: a 16 x 8 TGA of 18 + 512 bytes, and its texture as encoded.
TEST_F(PropertiesWindowTest, APictureNamesItsOwnSizeAndItsTexturesSize) {
    const BgraPicture picture = ruvo_test::PatternPicture(16, 8, 3, false);
    const std::string path = folder.File("leaf.tga");
    WriteBytes(path, ruvo_test::TgaFileOf(picture));
    EncodedTexture texture;
    ASSERT_EQ(EncodeTexture(picture, PictureEncodeOptions(EncodeQuality::Final), texture), EncodeStatus::Encoded);
    Open(path);
    Press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(window.FormProperties->PathText->text(), QString::fromStdString(path));
    EXPECT_EQ(window.FormProperties->FileSizeText->text(),
              "picture: 530 bytes; as texture: " + QString::number(texture.Bytes.size()) + " bytes");
    // A texture again: its one size, unnamed as before.
    Open(lzo);
    EXPECT_EQ(window.FormProperties->FileSizeText->text(), "57022 bytes");
}

TEST_F(PropertiesWindowTest, EscClosesItAndTheMainWindowStaysAsItWas) {
    const QStringList before = MainTexts();
    Press(Qt::Key_I, Qt::ControlModifier);
    TFormProperties& properties = *window.FormProperties;
    properties.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&properties));
    QTest::keyClick(&properties, Qt::Key_Escape);
    EXPECT_FALSE(properties.isVisible());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(MainTexts(), before);
    // Ctrl+I again shows it again, with the same facts.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(properties.isVisible());
    EXPECT_EQ(properties.LevelTable->rowCount(), 9);
    EXPECT_TRUE(Dialogs().Messages.empty());
}

}  // namespace
