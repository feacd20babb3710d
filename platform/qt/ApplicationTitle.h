#pragma once
#include <QString>

// The program's own title (what a taskbar button shows), kept as a plain
// property of the application object. QGuiApplication's display name is not
// used: on X11 Qt appends it to every window title, which would change the
// exact captions.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();
