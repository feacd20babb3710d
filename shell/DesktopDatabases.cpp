#include "shell/DesktopDatabases.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace {

void RunIfInstalled(const QString& tool, const QStringList& arguments) {
    QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (process.waitForStarted()) process.waitForFinished(-1);
}

}  // namespace

void RefreshDesktopDatabases(const std::string& dataHome) {
    const QString home = QFile::decodeName(dataHome.c_str());
    RunIfInstalled("update-mime-database", {home + "/mime"});
    RunIfInstalled("update-desktop-database", {home + "/applications"});
    // GTK reads only the cache once one exists, so an existing cache must
    // learn of the new icon; without one it searches the folders.
    if (QFileInfo::exists(home + "/icons/hicolor/icon-theme.cache"))
        RunIfInstalled("gtk-update-icon-cache", {"--force", "--ignore-theme-index", home + "/icons/hicolor"});
}
