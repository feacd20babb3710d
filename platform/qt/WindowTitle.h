#pragma once
#include <QString>

class QWidget;

// Window titles shown exactly as given. Qt reads "[*]" in a title as the
// place of the modified marker and drops it from what the window system
// shows; a file name may well hold those three characters.

// Sets the title so that the window system shows `title` unchanged.
void SetLiteralWindowTitle(QWidget& window, const QString& title);

// The title as the window system shows it: what SetLiteralWindowTitle was given.
QString LiteralWindowTitle(const QWidget& window);
