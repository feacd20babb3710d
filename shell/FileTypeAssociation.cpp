#include "FileTypeAssociation.h"

#include "DesktopAssociation.h"
#include "RegistryAssociation.h"

void AssociateFileTypes(const std::string& programPath) {
    WriteRegistryAssociation(programPath);
    WriteDesktopAssociation(programPath);
}
