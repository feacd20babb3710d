#include "platform/qt/WindowTitle.h"

#include <QWidget>

namespace {
const QString Placeholder = QStringLiteral("[*]");
const QString EscapedPlaceholder = QStringLiteral("[*][*]");
}  // namespace

// Qt's own escape: a doubled "[*]" is shown as one.
void SetLiteralWindowTitle(QWidget& window, const QString& title) {
    window.setWindowTitle(QString(title).replace(Placeholder, EscapedPlaceholder));
}

// Undoes the escape: scanning from the left, each "[*][*]" stands for one
// "[*]", since an escaped title holds "[*]" only in doubled pairs.
QString LiteralWindowTitle(const QWidget& window) {
    return QString(window.windowTitle()).replace(EscapedPlaceholder, Placeholder);
}
