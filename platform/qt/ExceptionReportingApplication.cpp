#include "platform/qt/ExceptionReportingApplication.h"

#include <exception>

#include "platform/qt/ApplicationTitle.h"
#include "platform/qt/ModalDialogs.h"

ExceptionReportingApplication::ExceptionReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ExceptionReportingApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ShowExceptionBox(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        ShowExceptionBox(QString());
    }
    return false;
}

void ShowExceptionBox(const QString& message) {
    ModalDialogs().ShowMessage(nullptr, MessageBoxKind::Exception, ApplicationTitle(), message);
}
