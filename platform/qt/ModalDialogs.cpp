#include "platform/qt/ModalDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "platform/qt/WindowTitle.h"

namespace {

class InteractiveDialogs final : public ModalDialogAnswerer {
public:
    void ShowMessage(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text) override {
        const QMessageBox::Icon icon = kind == MessageBoxKind::Exception ? QMessageBox::Critical : QMessageBox::Warning;
        QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
        SetLiteralWindowTitle(box, title);  // the application title, which may hold a file name
        // Texts carry file names, which may look like markup; shown as they are.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool AskYesNo(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        SetLiteralWindowTitle(box, title);
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    }

    std::optional<QString> ChooseFile(QFileDialog& dialog) override {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return std::nullopt;
        return chosen.first();
    }
};

InteractiveDialogs& Interactive() {
    static InteractiveDialogs dialogs;
    return dialogs;
}

ModalDialogAnswerer* Installed = nullptr;

}  // namespace

ModalDialogAnswerer& ModalDialogs() { return Installed ? *Installed : Interactive(); }

ModalDialogAnswerer* InstallModalDialogAnswerer(ModalDialogAnswerer* answerer) {
    ModalDialogAnswerer* previous = Installed;
    Installed = answerer;
    return previous;
}
