#include "export/BmpSaver.h"

#include <stdexcept>

#include "export/ImageFileWriter.h"

void SaveBmp(const QImage& picture, const std::string& path, const std::string& texturePath) {
    const WriteResult result = WriteImageFile(picture, path, "BMP", texturePath);
    if (!result) throw std::runtime_error("Cannot create file \"" + path + "\". " + result.Reason);
}
