#include "tests/support/ViewerTestSupport.h"

#include <QFileDialog>
#include <QTest>
#include <QWidget>
#include <stdexcept>

#include "viewer/FileWrites.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"

void RecordingDialogs::ShowMessage(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text) {
    Messages.push_back({kind, title, text, parent && parent->isVisible()});
    if (WhileABoxIsOpen) WhileABoxIsOpen();
}

std::optional<QString> RecordingDialogs::ChooseFile(QFileDialog& dialog) {
    ++FileDialogRuns;
    LastNameFilters = dialog.nameFilters();
    LastSelectedFilter = dialog.selectedNameFilter();
    if (FileAnswers.empty()) return std::nullopt;
    const bool chosen = FileAnswers.front().has_value();
    const QString name = chosen ? *FileAnswers.front() : QString();
    FileAnswers.pop_front();
    if (!chosen) return std::nullopt;
    return name;
}

bool RecordingDialogs::AskYesNo(QWidget*, const QString& title, const QString& text) {
    Questions.emplace_back(title, text);
    if (YesNoAnswers.empty()) return false;
    const bool yes = YesNoAnswers.front();
    YesNoAnswers.pop_front();
    return yes;
}

void RecordingDialogs::Clear() {
    Messages.clear();
    WhileABoxIsOpen = nullptr;
    FileAnswers.clear();
    FileDialogRuns = 0;
    LastNameFilters.clear();
    LastSelectedFilter.clear();
    Questions.clear();
    YesNoAnswers.clear();
}

RecordingDialogs& Dialogs() {
    static RecordingDialogs dialogs;
    return dialogs;
}

std::array<uint8_t, 3> ShownPixel(const TRuvOruraz& window, int x, int y) {
    const QImage& picture = window.Img->Picture();
    if (picture.format() != QImage::Format_BGR888 || !picture.rect().contains(x, y))
        throw std::out_of_range("no such pixel on show");
    const uchar* p = picture.constScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

namespace {

constexpr int PatienceMs = 60000;

}  // namespace

bool AwaitPicture(TRuvOruraz& window) {
    return QTest::qWaitFor([&window] { return !window.PicturePending; }, PatienceMs);
}

bool AwaitWrites(TRuvOruraz& window) {
    return QTest::qWaitFor([&window] { return window.Writes->Outstanding() == 0; }, PatienceMs);
}
