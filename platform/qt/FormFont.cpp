#include "platform/qt/FormFont.h"

namespace {
constexpr int CharacterHeight = 11;
}

QFont FormFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(CharacterHeight);
    return font;
}
