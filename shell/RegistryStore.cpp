#include "shell/RegistryStore.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "platform/TextLines.h"
#include "platform/WholeFiles.h"

namespace {

const char* const FileHeader = "REGEDIT4";
const char* const StoreFolderName = "vorelzurivod";

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool SameName(const std::string& a, const std::string& b) { return a.size() == b.size() && Upper(a) == Upper(b); }

// A value is either a string or, for the other REGEDIT4 types (dword:, hex:),
// its data text exactly as read, so that values this store never writes
// survive a rewrite.
struct StoredValue {
    std::string Name;  // empty: the default value
    bool IsString = true;
    std::string Data;
};

struct StoredKey {
    std::string Name;
    std::vector<StoredValue> Values;
    std::vector<StoredKey> Subkeys;

    StoredKey* Find(const std::string& child) {
        for (StoredKey& key : Subkeys) {
            if (SameName(key.Name, child)) return &key;
        }
        return nullptr;
    }

    StoredKey& FindOrAdd(const std::string& child, bool& added) {
        if (StoredKey* key = Find(child)) return *key;
        added = true;
        Subkeys.push_back(StoredKey{child, {}, {}});
        return Subkeys.back();
    }

    StoredValue* FindValue(const std::string& valueName) {
        for (StoredValue& value : Values) {
            if (SameName(value.Name, valueName)) return &value;
        }
        return nullptr;
    }

    // Registry order: case-insensitive by name.
    std::vector<const StoredKey*> SortedSubkeys() const {
        std::vector<const StoredKey*> sorted;
        for (const StoredKey& key : Subkeys) sorted.push_back(&key);
        std::sort(sorted.begin(), sorted.end(), [](const StoredKey* a, const StoredKey* b) {
            return std::make_tuple(Upper(a->Name), a->Name) < std::make_tuple(Upper(b->Name), b->Name);
        });
        return sorted;
    }
};

// The whole file: the top-level keys are the roots (HKEY_CLASSES_ROOT, ...).
struct StoredTree {
    StoredKey Top;

    StoredKey* Find(const std::string& root, const std::vector<std::string>& path) {
        StoredKey* key = Top.Find(root);
        for (const std::string& name : path) {
            if (!key) return nullptr;
            key = key->Find(name);
        }
        return key;
    }

    // True when any key had to be created.
    bool Create(const std::string& root, const std::vector<std::string>& path, StoredKey*& result) {
        bool added = false;
        StoredKey* key = &Top.FindOrAdd(root, added);
        for (const std::string& name : path) key = &key->FindOrAdd(name, added);
        result = key;
        return added;
    }
};

std::runtime_error StoreError(const std::string& file, int line, const std::string& what) {
    return std::runtime_error("The registry store " + file + " cannot be read: line " + std::to_string(line) + " " +
                              what + ".");
}

// Enclosed in quotes, with the backslash and the quote escaped.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the
// closing quote. False when the string does not end on this line.
bool ReadQuoted(const std::string& text, size_t& pos, std::string& out) {
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < text.size()) c = text[++pos];
        out += c;
    }
    return false;
}

std::string TrimLeft(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::vector<std::string> SplitKeyPath(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (true) {
        size_t end = path.find('\\', start);
        names.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return names;
        start = end + 1;
    }
}

StoredTree Parse(const std::string& text, const std::string& file) {
    StoredTree tree;
    std::vector<std::string> lines = SplitLines(text);
    size_t index = 0;
    while (index < lines.size() && TrimLeft(lines[index]).empty()) ++index;
    if (index == lines.size()) return tree;  // an empty file is an empty store
    if (lines[index] != FileHeader)
        throw StoreError(file, static_cast<int>(index + 1), "does not begin with " + std::string(FileHeader));

    StoredKey* current = nullptr;
    bool inDeletedKey = false;
    for (++index; index < lines.size(); ++index) {
        const int lineNumber = static_cast<int>(index + 1);
        std::string line = TrimLeft(lines[index]);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.rfind(']');
            if (close == std::string::npos)
                throw StoreError(file, lineNumber, "has a key name without its closing bracket");
            inDeletedKey = line.size() > 1 && line[1] == '-';
            current = nullptr;
            if (inDeletedKey) continue;
            std::vector<std::string> names = SplitKeyPath(line.substr(1, close - 1));
            if (std::find(names.begin(), names.end(), std::string()) != names.end())
                throw StoreError(file, lineNumber, "has an empty key name");
            std::string root = names.front();
            names.erase(names.begin());
            tree.Create(root, names, current);
            continue;
        }
        if (inDeletedKey) continue;
        if (!current) throw StoreError(file, lineNumber, "holds a value outside any key");

        StoredValue value;
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (line[0] == '"') {
            if (!ReadQuoted(line, pos, value.Name))
                throw StoreError(file, lineNumber, "has a value name without its closing quote");
        } else {
            throw StoreError(file, lineNumber, "is neither a key nor a value");
        }
        if (pos >= line.size() || line[pos] != '=') throw StoreError(file, lineNumber, "has a value without '='");
        ++pos;
        if (pos < line.size() && line[pos] == '"') {
            if (!ReadQuoted(line, pos, value.Data))
                throw StoreError(file, lineNumber, "has a string without its closing quote");
        } else {
            // dword:, hex:, hex(n): data; hex lists continue after a trailing backslash.
            value.IsString = false;
            value.Data = line.substr(pos);
            while (!value.Data.empty() && value.Data.back() == '\\' && index + 1 < lines.size()) {
                value.Data.pop_back();
                value.Data += TrimLeft(lines[++index]);
            }
            if (value.Data == "-") continue;  // a deletion, nothing to keep
        }
        if (StoredValue* existing = current->FindValue(value.Name)) *existing = value;
        else current->Values.push_back(value);
    }
    return tree;
}

void WriteKey(const StoredKey& key, const std::string& fullName, bool isRoot, std::string& out) {
    if (!isRoot || !key.Values.empty()) {
        out += "[" + fullName + "]\n";
        // The default value first, as the registry editor lists it.
        for (int pass = 0; pass < 2; ++pass) {
            for (const StoredValue& value : key.Values) {
                if (value.Name.empty() != (pass == 0)) continue;
                out += value.Name.empty() ? std::string("@") : Quoted(value.Name);
                out += "=";
                out += value.IsString ? Quoted(value.Data) : value.Data;
                out += "\n";
            }
        }
        out += "\n";
    }
    for (const StoredKey* child : key.SortedSubkeys()) WriteKey(*child, fullName + "\\" + child->Name, false, out);
}

std::string Serialize(const StoredTree& tree) {
    std::string out = std::string(FileHeader) + "\n\n";
    for (const StoredKey* root : tree.Top.SortedSubkeys()) WriteKey(*root, root->Name, true, out);
    return out;
}

// A missing file is an empty store.
StoredTree Load(const std::string& filePath) {
    const std::optional<std::string> text = ReadWholeFile(filePath);
    return text ? Parse(*text, filePath) : StoredTree();
}

// The folder is created when missing; a failure leaves the last good store.
void Save(const StoredTree& tree, const std::string& filePath) { WriteWholeFileAtomically(filePath, Serialize(tree)); }

}  // namespace

RegistryStore::RegistryStore(const std::string& storeName) {
    std::string dataHome =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).toStdString();
    filePath_ = dataHome + "/" + StoreFolderName + "/" + storeName + ".reg";
}

RegistryStore::~RegistryStore() = default;

void RegistryStore::SetRootKey(const std::string& rootName) {
    CloseKey();
    root_ = rootName;
}

std::optional<std::vector<std::string>> RegistryStore::Resolve(const std::string& keyPath) const {
    std::string path = keyPath;
    std::vector<std::string> names;
    if (!path.empty() && path.front() == '\\') path.erase(0, 1);
    else if (openKey_) names = *openKey_;
    if (!path.empty() && path.back() == '\\') path.pop_back();
    if (path.empty()) return names;
    for (const std::string& name : SplitKeyPath(path)) {
        if (name.empty() || name.find_first_of("\r\n") != std::string::npos) return std::nullopt;
        names.push_back(name);
    }
    return names;
}

std::string RegistryStore::FullName(const std::vector<std::string>& components) const {
    std::string name = root_;
    for (const std::string& component : components) name += "\\" + component;
    return name;
}

std::string RegistryStore::FullName(const std::string& keyPath) const {
    std::optional<std::vector<std::string>> names = Resolve(keyPath);
    if (names) return FullName(*names);
    return root_ + (keyPath.empty() || keyPath.front() != '\\' ? "\\" : "") + keyPath;
}

bool RegistryStore::OpenKey(const std::string& keyPath, bool canCreate) {
    std::optional<std::vector<std::string>> names = Resolve(keyPath);
    std::string fullName = FullName(keyPath);
    CloseKey();
    failedKey_ = fullName;
    if (!names) {
        openFailure_ = "The key name is not valid.";
        return false;
    }
    try {
        StoredTree tree = Load(filePath_);
        if (canCreate) {
            StoredKey* key = nullptr;
            if (tree.Create(root_, *names, key)) Save(tree, filePath_);
        } else if (!tree.Find(root_, *names)) {
            openFailure_ = "The key does not exist.";
            return false;
        }
    } catch (const std::runtime_error& failure) {
        openFailure_ = failure.what();
        return false;
    }
    openKey_ = names;
    failedKey_.clear();
    openFailure_.clear();
    return true;
}

void RegistryStore::CloseKey() { openKey_.reset(); }

void RegistryStore::WriteString(const std::string& valueName, const std::string& value) {
    if (!openKey_) {
        if (failedKey_.empty()) throw std::runtime_error("Cannot write a registry value: no registry key is open.");
        throw std::runtime_error("Cannot write registry key " + failedKey_ + ". " + openFailure_);
    }
    const std::string keyName = FullName(*openKey_);
    if (value.find_first_of("\r\n") != std::string::npos || valueName.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error("Cannot write registry key " + keyName + ". A line break cannot be stored in " +
                                 filePath_ + ".");
    try {
        StoredTree tree = Load(filePath_);
        StoredKey* key = nullptr;
        tree.Create(root_, *openKey_, key);
        if (StoredValue* existing = key->FindValue(valueName)) {
            existing->IsString = true;
            existing->Data = value;
        } else {
            key->Values.push_back(StoredValue{valueName, true, value});
        }
        Save(tree, filePath_);
    } catch (const std::runtime_error& failure) {
        throw std::runtime_error("Cannot write registry key " + keyName + ". " + failure.what());
    }
}

std::optional<std::string> RegistryStore::ReadString(const std::string& valueName) const {
    if (!openKey_) throw std::runtime_error("Cannot read a registry value: no registry key is open.");
    StoredTree tree = Load(filePath_);
    StoredKey* key = tree.Find(root_, *openKey_);
    StoredValue* value = key ? key->FindValue(valueName) : nullptr;
    if (!value) return std::nullopt;
    if (!value->IsString)
        throw std::runtime_error("The registry value \"" + valueName + "\" of " + FullName(*openKey_) +
                                 " is not a string.");
    return value->Data;
}

std::vector<std::string> RegistryStore::GetKeyNames() const {
    std::vector<std::string> names;
    if (!openKey_) return names;
    StoredTree tree = Load(filePath_);
    if (StoredKey* key = tree.Find(root_, *openKey_)) {
        for (const StoredKey* child : key->SortedSubkeys()) names.push_back(child->Name);
    }
    return names;
}

bool RegistryStore::KeyExists(const std::string& keyPath) const {
    std::optional<std::vector<std::string>> names = Resolve(keyPath);
    if (!names) return false;
    StoredTree tree = Load(filePath_);
    return tree.Find(root_, *names) != nullptr;
}
