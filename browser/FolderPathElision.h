#pragma once
#include <QString>
#include <functional>

// The folder path as the browser's label shows it within `maxWidth`: whole
// when it fits, else the folders after the root give way to "..." from the
// first one on ("/.../c/d", then "/.../d"). When even the last folder alone
// is too wide, its name is cut short and ends in "...". `widthOf` measures a
// text in the label's font.
QString ElideFolderPath(const QString& path, int maxWidth, const std::function<int(const QString&)>& widthOf);
