// A file name in a message box is shown as it is: the real boxes (not the
// recording answerer) take their text as plain text, so a name that looks
// like markup is neither rendered nor lost.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <filesystem>

#include "platform/qt/ApplicationTitle.h"
#include "platform/qt/ExceptionReportingApplication.h"
#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"

namespace {

struct SeenBox {
    QString title;
    QString shownTitle;  // as the window system shows it
    QString text;
    Qt::TextFormat format;
};

// For its lifetime the interactive answerer runs the real boxes; each box is
// noted and closed with OK as soon as it is on screen.
class RealBoxes {
public:
    RealBoxes() : previous_(InstallModalDialogAnswerer(nullptr)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { CloseShownBoxes(); });
        poll_.start(5);
    }
    ~RealBoxes() { InstallModalDialogAnswerer(previous_); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    std::vector<SeenBox> Seen;

private:
    void CloseShownBoxes() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            const QString shownTitle = box->windowHandle() ? box->windowHandle()->title() : QString();
            Seen.push_back({box->windowTitle(), shownTitle, box->text(), box->textFormat()});
            box->accept();
        }
    }

    ModalDialogAnswerer* previous_;
    QTimer poll_;
};

const char* const MarkupName = "<b>x&amp;.paa";

class MessageBoxTextTest : public ShownWindowTest {};

TEST_F(MessageBoxTextTest, LoadFailuresShowThePathAsPlainText) {
    const std::string unopenable = folder.File(MarkupName);
    std::filesystem::create_directory(unopenable);
    const std::string levelless = folder.File("<i>t.paa");
    WriteTruncatedTexture(levelless);
    RealBoxes boxes;
    window.FileName = unopenable;
    window.LoadCurrentFile();
    window.FileName = levelless;
    window.LoadCurrentFile();

    ASSERT_EQ(boxes.Seen.size(), 2u);
    EXPECT_EQ(boxes.Seen[0].text, "Wrong format :" + QString::fromStdString(unopenable));
    EXPECT_EQ(boxes.Seen[1].text, "Error on opening :" + QString::fromStdString(levelless) + ": no level");
    for (const SeenBox& box : boxes.Seen) {
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.format, Qt::PlainText) << box.text.toStdString();
    }
}

TEST_F(MessageBoxTextTest, TheBmpFailureBoxShowsThePathAsPlainText) {
    const std::string texture = folder.File(MarkupName);
    WriteArgb8888(texture, 2, 2, PatternLevel(2, 2));
    Open(texture);
    std::filesystem::create_directory(folder.File("<b>x&amp;.bmp"));  // a folder where the BMP belongs
    RealBoxes boxes;

    Press(Qt::Key_2);

    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_TRUE(boxes.Seen[0].text.contains(QString::fromStdString(folder.File("<b>x&amp;.bmp"))))
        << boxes.Seen[0].text.toStdString();
    EXPECT_EQ(boxes.Seen[0].format, Qt::PlainText);
}

// Its title is the application title, which carries the file name: a "[*]"
// there is not taken for the modified marker.
TEST_F(MessageBoxTextTest, TheExceptionBoxShowsItsMessageAsPlainTextAndItsTitleAsItIs) {
    SetApplicationTitle("Vorel RuvOruraz [x[*]y.paa]");
    RealBoxes boxes;
    ShowExceptionBox("<b>bold?</b>");
    SetApplicationTitle("Vorel RuvOruraz");
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].text, "<b>bold?</b>");
    EXPECT_EQ(boxes.Seen[0].format, Qt::PlainText);
    EXPECT_EQ(boxes.Seen[0].shownTitle, "Vorel RuvOruraz [x[*]y.paa]");
}

}  // namespace
