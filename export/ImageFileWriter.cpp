#include "export/ImageFileWriter.h"

#include <QImageWriter>

#include "export/AtomicFileDevice.h"
#include "export/ExportFile.h"
#include "platform/AtomicFileWriter.h"

WriteResult WriteImageFile(const QImage& picture, const std::string& path, const char* format,
                           const std::string& texturePath) {
    if (picture.isNull()) return WriteResult::Failure("No picture to write");
    AtomicFileWriter file;
    if (WriteResult opened = OpenExportFile(file, path, texturePath); !opened) return opened;
    AtomicFileDevice device(file);
    device.open(QIODevice::WriteOnly);
    QImageWriter writer(&device, format);
    if (!writer.write(picture)) {
        file.Discard();
        return WriteResult::Failure(writer.errorString().toStdString());
    }
    device.close();
    return file.Commit();
}
