#pragma once
// Shared pieces of the window tests: the dialog answerer that records every
// box instead of waiting for a user, and picture access.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/ModalDialogs.h"

class TRuvOruraz;

struct RecordedMessage {
    MessageBoxKind kind;
    QString title;
    QString text;
    bool parentVisible;  // whether the main window was on screen at the time
};

// Installed for the whole test run: answers every box at once with OK and
// every open dialog with the next queued answer (cancel when none is queued).
class RecordingDialogs : public ModalDialogAnswerer {
public:
    void ShowMessage(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text) override;
    std::optional<QString> ChooseFile(QFileDialog& dialog) override;
    bool AskYesNo(QWidget* parent, const QString& title, const QString& text) override;

    void Clear();

    std::vector<RecordedMessage> Messages;
    // Runs while each box would be open, as the user's repaints would.
    std::function<void()> WhileABoxIsOpen;
    std::deque<std::optional<QString>> FileAnswers;
    int FileDialogRuns = 0;
    QStringList LastNameFilters;
    QString LastSelectedFilter;
    // Each question's title and text, and the answers given in turn (No
    // when none is queued).
    std::vector<std::pair<QString, QString>> Questions;
    std::deque<bool> YesNoAnswers;
};

RecordingDialogs& Dialogs();

// The picture on show as blue, green, red bytes of pixel (x, y).
std::array<uint8_t, 3> ShownPixel(const TRuvOruraz& window, int x, int y);

// Lets the window's events through until the picture it is preparing has
// arrived -- shown, or its failure reported -- as the step to it would
// have left it; at once when none is being prepared. False when that takes
// more than a minute.
bool AwaitPicture(TRuvOruraz& window);
// Lets the window's events through until every file it writes off its
// thread (key 1) is written and reported; false after a minute.
bool AwaitWrites(TRuvOruraz& window);

// Readable QString values in test failure messages.
#include <ostream>
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
