// Start-up: --help and --version answered before anything of Qt exists;
// otherwise the application object, the main window (which opens the file
// named on the command line before it is first shown), the hidden folder
// browser, then the event loop. Any exception that escapes is shown in the
// standard exception box and the program still ends with exit code 0.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrForm.h"
#include "platform/qt/ExceptionReportingApplication.h"
#include "viewer/MnForm.h"
#include "viewer/ScreenshotOnRequest.h"
#include "viewer/ViewerUsage.h"

namespace {

void ReportStartupFailure(const char* message) {
    // Without an application object there is no box to show it in.
    if (QApplication::instance()) ShowExceptionBox(QString::fromLocal8Bit(message));
    else std::fprintf(stderr, "%s\n", message);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string information =
        InformationRequested(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!information.empty()) {
        std::fputs(information.c_str(), stdout);
        return 0;
    }
    // A file-size limit must make an export fail and report it, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<ExceptionReportingApplication> application;
    try {
        application = std::make_unique<ExceptionReportingApplication>(argc, argv);
        // Raw bytes: a path is handed on exactly as the shell gave it.
        const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        TRuvOruraz RuvOruraz(arguments);
        TFormBrowser FormBrowser(&RuvOruraz);
        RuvOruraz.FormBrowser = &FormBrowser;
        RuvOruraz.ConnectBrowser();
        RuvOruraz.show();
        ScheduleScreenshotIfRequested(RuvOruraz);
        application->exec();
    } catch (const std::exception& failure) {
        ReportStartupFailure(failure.what());
    } catch (...) {
        ReportStartupFailure("");
    }
    return 0;
}
