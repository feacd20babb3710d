// The application object for the window tests, created before the first
// test and destroyed after the last, with the recording dialog answerer.
#include <gtest/gtest.h>

#include <memory>

#include "platform/qt/ExceptionReportingApplication.h"
#include "tests/support/ViewerTestSupport.h"

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A further level is read off the window's thread; the window waits
        // for it to the end here, so a check right after PageDown sees the
        // level without waiting itself. Tests of the wait set their own.
        qputenv("RUVO_LEVEL_PATIENCE_MS", "-1");
        static int argc = 1;
        static char name[] = "viewer_tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<ExceptionReportingApplication>(argc, argv);
        InstallModalDialogAnswerer(&Dialogs());
    }

    void TearDown() override {
        InstallModalDialogAnswerer(nullptr);
        application_.reset();
    }

private:
    std::unique_ptr<ExceptionReportingApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
