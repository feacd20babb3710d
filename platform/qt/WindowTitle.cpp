#include "platform/qt/WindowTitle.h"

#include <QWidget>

namespace {
const QString Placeholder = QStringLiteral("[*]");
const QString EscapedPlaceholder = QStringLiteral("[*][*]");
}  // namespace

QString EscapedWindowTitle(const QString& title) { return QString(title).replace(Placeholder, EscapedPlaceholder); }

void SetLiteralWindowTitle(QWidget& window, const QString& title) { window.setWindowTitle(EscapedWindowTitle(title)); }

// Undoes the escape: scanning from the left, each "[*][*]" stands for one
// "[*]", since an escaped title holds "[*]" only in doubled pairs.
QString LiteralWindowTitle(const QWidget& window) {
    return QString(window.windowTitle()).replace(EscapedPlaceholder, Placeholder);
}
