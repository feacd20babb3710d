#include "platform/qt/ApplicationTitle.h"

#include <QCoreApplication>
#include <QVariant>

namespace {
constexpr const char* TitleProperty = "ruvoApplicationTitle";
}

void SetApplicationTitle(const QString& title) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->setProperty(TitleProperty, title);
}

QString ApplicationTitle() {
    if (QCoreApplication* app = QCoreApplication::instance()) return app->property(TitleProperty).toString();
    return QString();
}
