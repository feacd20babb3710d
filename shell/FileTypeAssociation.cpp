#include "shell/FileTypeAssociation.h"

#include "shell/DesktopAssociation.h"
#include "shell/RegistryAssociation.h"

void AssociateFileTypes(const std::string& programPath) {
    WriteRegistryAssociation(programPath);
    WriteDesktopAssociation(programPath);
}
