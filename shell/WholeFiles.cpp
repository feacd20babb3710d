#include "shell/WholeFiles.h"

#include "export/AtomicFileWriter.h"

#include <QFile>

#include <filesystem>
#include <stdexcept>
#include <system_error>

std::optional<std::string> ReadWholeFile(const std::string& path) {
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + path + ": " + file.errorString().toStdString() + ".");
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Cannot read " + path + ": " + file.errorString().toStdString() + ".");
    return bytes.toStdString();
}

void WriteWholeFileAtomically(const std::string& path, const std::string& bytes) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("Cannot write " + path + ": the folder " + folder.string() +
                                 " cannot be created: " + error.message() + ".");
    AtomicFileWriter writer;
    WriteResult result = writer.Open(path, std::string());
    if (result) {
        writer.Write(bytes.data(), bytes.size());
        result = writer.Commit();
    }
    if (!result) throw std::runtime_error("Cannot write " + path + ": " + result.Reason + ".");
}
