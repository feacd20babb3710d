#include "browser/FolderPathElision.h"

#include <QStringList>

namespace {

const QString Ellipsis = QStringLiteral("...");

// Drops the last character, never half of a surrogate pair.
void ChopLastCharacter(QString& text) {
    text.chop(1);
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
}

}  // namespace

QString ElideFolderPath(const QString& path, int maxWidth, const std::function<int(const QString&)>& widthOf) {
    if (widthOf(path) <= maxWidth) return path;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty()) return path;  // the root itself

    const QString prefix = names.size() > 1 ? QStringLiteral("/.../") : QStringLiteral("/");
    for (qsizetype first = 1; first < names.size(); ++first) {
        const QString shorter = prefix + names.mid(first).join(QLatin1Char('/'));
        if (widthOf(shorter) <= maxWidth) return shorter;
    }
    QString last = names.back();
    QString shown = prefix + last;
    while (!last.isEmpty() && widthOf(shown) > maxWidth) {
        ChopLastCharacter(last);
        shown = prefix + last + Ellipsis;
    }
    return shown;
}
