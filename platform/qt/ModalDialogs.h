#pragma once
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

enum class MessageBoxKind {
    Error,      // a failure the program reports itself
    Exception,  // the standard box for an exception that reached the event loop
};

// The one way the program asks the user something modally. The default
// answerer runs the real dialogs; tests install one that answers at once.
class ModalDialogAnswerer {
public:
    virtual ~ModalDialogAnswerer() = default;
    // A box with one OK button showing text as plain text (never as markup);
    // returns once it has been closed.
    virtual void ShowMessage(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text) = 0;
    // Runs the open dialog; the chosen file, or nothing when cancelled.
    virtual std::optional<QString> ChooseFile(QFileDialog& dialog) = 0;
    // A question with the buttons Yes and No (No the default), its text
    // shown as plain text; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The installed answerer, or the interactive one when none is installed.
ModalDialogAnswerer& ModalDialogs();

// Installs an answerer (null restores the interactive one); returns the
// previous one. The caller keeps ownership.
ModalDialogAnswerer* InstallModalDialogAnswerer(ModalDialogAnswerer* answerer);
