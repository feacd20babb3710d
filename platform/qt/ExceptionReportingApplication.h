#pragma once
#include <QApplication>
#include <QString>

// The application object. An exception that escapes an event handler is shown
// in the standard exception box and the event loop carries on.
class ExceptionReportingApplication : public QApplication {
public:
    ExceptionReportingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The standard exception box: critical, titled with the application title.
// An exception of an unknown kind is shown with an empty message.
void ShowExceptionBox(const QString& message);
