#include "shell/RegistryAssociation.h"

#include "shell/FileTypeNames.h"
#include "shell/RegistryStore.h"

#include <string>

namespace {

struct AssociationStep {
    std::string Key;
    std::string Value;
};

// Steps 1-5 for one extension; the file-type key is written again for each.
void WriteExtension(RegistryStore& registry, const std::string& extension, const std::string& programPath) {
    const std::string fileType = FileTypeNames::FileTypeKey;
    const AssociationStep steps[] = {
        {"\\" + extension, fileType},
        {"\\" + fileType, "My document"},
        {"\\" + fileType + "\\Shell\\Open\\Command", OpenCommandFor(programPath)},
        {"\\" + fileType + "\\DefaultIcon", DefaultIconFor(programPath)},
        {"\\" + extension + "\\DefaultIcon", DefaultIconFor(programPath)},
    };
    registry.SetRootKey(RegistryStore::ClassesRoot);
    for (const AssociationStep& step : steps) {
        // Not examined: when the key could not be opened the write says why.
        registry.OpenKey(step.Key, true);
        registry.WriteString("", step.Value);
        registry.CloseKey();
    }
}

}  // namespace

std::string OpenCommandFor(const std::string& programPath) { return "\"" + programPath + "\" \"%1\""; }

std::string DefaultIconFor(const std::string& programPath) { return programPath + ", 0"; }

void WriteRegistryAssociation(const std::string& programPath) {
    RegistryStore registry;
    WriteExtension(registry, ".paa", programPath);
    WriteExtension(registry, ".pac", programPath);
}
