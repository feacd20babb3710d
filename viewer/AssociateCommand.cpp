// TRuvOruraz: the File menu's "Associate".
#include <QCoreApplication>
#include <QFile>

#include "shell/FileTypeAssociation.h"
#include "viewer/MnForm.h"

// A failure throws on to the application's event loop, which shows it in the
// exception box; what was written before it stays.
void TRuvOruraz::Associate1Click() {
    AssociateFileTypes(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
}
