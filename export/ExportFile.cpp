#include "export/ExportFile.h"

#include "platform/PathParts.h"

WriteResult OpenExportFile(AtomicFileWriter& file, const std::string& path, const std::string& texturePath) {
    if (HasTextureExtension(path)) return WriteResult::Failure("Is a texture file name");
    return file.Open(path, AtomicFileWriter::LinkAtTarget::Replace, {texturePath, "Is the texture being exported"});
}
