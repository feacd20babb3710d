#pragma once
#include <optional>
#include <string>
#include <vector>

// A stand-in for the Windows registry: a tree of keys whose values are kept in
// one REGEDIT4 text file, $XDG_DATA_HOME/vorelzurivod/<store name>.reg.
// Key and value names match without regard to ASCII case, as in the registry.
// Every change reads the file afresh and replaces it atomically, so a failed
// write leaves the file as the last successful one wrote it.
//
// Used like the form library's registry object: choose a root, open a key by
// its path ("\.paa\DefaultIcon"; a leading backslash starts from the root),
// write or read values, close the key.
class RegistryStore {
public:
    static constexpr const char* ClassesRoot = "HKEY_CLASSES_ROOT";

    // The file's place is taken from the environment now.
    explicit RegistryStore(const std::string& storeName = "registry");
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::string& FilePath() const { return filePath_; }

    // Closes the open key.
    void SetRootKey(const std::string& rootName);

    // With canCreate, the key and every missing key above it are created and
    // stored at once. False when the key is missing (without canCreate), the
    // path is malformed, or the store cannot be read or written; the reason is
    // kept for the write that follows, which then throws.
    bool OpenKey(const std::string& keyPath, bool canCreate);
    void CloseKey();
    bool HasOpenKey() const { return openKey_.has_value(); }

    // An empty value name means the key's default value. Throws
    // std::runtime_error naming the key and the file when no key is open or
    // the store cannot be written.
    void WriteString(const std::string& valueName, const std::string& value);

    // Nothing when the open key has no such value; throws when no key is open,
    // the value is not a string or the store cannot be read.
    std::optional<std::string> ReadString(const std::string& valueName) const;

    // Names of the open key's subkeys, in the order the file lists them.
    // Like KeyExists, throws when the store cannot be read.
    std::vector<std::string> GetKeyNames() const;

    bool KeyExists(const std::string& keyPath) const;

private:
    std::optional<std::vector<std::string>> Resolve(const std::string& keyPath) const;
    std::string FullName(const std::vector<std::string>& components) const;
    std::string FullName(const std::string& keyPath) const;

    std::string filePath_;
    std::string root_ = ClassesRoot;
    std::optional<std::vector<std::string>> openKey_;  // names below the root
    std::string failedKey_;                            // the key the last failed OpenKey named
    std::string openFailure_;                          // and why it failed
};
