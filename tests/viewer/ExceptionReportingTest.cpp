// An exception that escapes an event handler is shown in the standard box,
// titled with the application title, and the event loop carries on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <stdexcept>

#include "platform/qt/ApplicationTitle.h"
#include "tests/support/ViewerTestSupport.h"

namespace {

TEST(ExceptionReportingTest, HandlerExceptionsAreShownAndTheLoopCarriesOn) {
    Dialogs().Clear();
    SetApplicationTitle("Vorel RuvOruraz [x.paa]");
    QObject context;
    bool laterEventRan = false;
    QTimer::singleShot(0, &context, [] { throw std::runtime_error("disk full: /tmp/x.bmp"); });
    QTimer::singleShot(0, &context, [] { throw 42; });
    QTimer::singleShot(0, &context, [&] { laterEventRan = true; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_TRUE(laterEventRan);
    ASSERT_EQ(Dialogs().Messages.size(), 2u);
    EXPECT_EQ(Dialogs().Messages[0].kind, MessageBoxKind::Exception);
    EXPECT_EQ(Dialogs().Messages[0].title, "Vorel RuvOruraz [x.paa]");
    EXPECT_EQ(Dialogs().Messages[0].text, "disk full: /tmp/x.bmp");
    EXPECT_EQ(Dialogs().Messages[1].kind, MessageBoxKind::Exception);
    EXPECT_EQ(Dialogs().Messages[1].text, "");
    SetApplicationTitle("Vorel RuvOruraz");
}

}  // namespace
