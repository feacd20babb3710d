#include "shell/MimeAppsList.h"

#include <cstddef>

#include "platform/TextLines.h"

namespace {

const char* const DefaultsGroup = "[Default Applications]";
const char* const RemovedGroup = "[Removed Associations]";

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

struct GroupRange {
    size_t Header = std::string::npos;
    size_t End = 0;  // the next group's header or the end of the file
};

GroupRange FindGroup(const std::vector<std::string>& lines, const std::string& header) {
    GroupRange range;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = Trim(lines[i]);
        if (range.Header != std::string::npos && !line.empty() && line[0] == '[') {
            range.End = i;
            return range;
        }
        if (range.Header == std::string::npos && line == header) range.Header = i;
    }
    range.End = lines.size();
    return range;
}

// The line of the group that sets the key, or npos.
size_t FindKey(const std::vector<std::string>& lines, const GroupRange& group, const std::string& key) {
    if (group.Header == std::string::npos) return std::string::npos;
    for (size_t i = group.Header + 1; i < group.End; ++i) {
        std::string line = Trim(lines[i]);
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        if (Trim(line.substr(0, equals)) == key) return i;
    }
    return std::string::npos;
}

void RemoveFromRemoved(std::vector<std::string>& lines, const std::string& mimeType, const std::string& desktopId) {
    GroupRange group = FindGroup(lines, RemovedGroup);
    size_t at = FindKey(lines, group, mimeType);
    if (at == std::string::npos) return;
    std::string list = lines[at].substr(lines[at].find('=') + 1);
    std::string kept;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string id = Trim(list.substr(start, end - start));
        if (!id.empty() && id != desktopId) kept += id + ";";
        start = end + 1;
    }
    if (kept.empty()) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    else lines[at] = mimeType + "=" + kept;
}

void SetDefault(std::vector<std::string>& lines, const std::string& mimeType, const std::string& desktopId) {
    const std::string entry = mimeType + "=" + desktopId + ";";
    GroupRange group = FindGroup(lines, DefaultsGroup);
    if (group.Header == std::string::npos) {
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
        lines.push_back(DefaultsGroup);
        lines.push_back(entry);
        return;
    }
    size_t at = FindKey(lines, group, mimeType);
    if (at != std::string::npos) {
        lines[at] = entry;
        return;
    }
    // After the group's last line that is not blank, so the blank line that
    // separates it from the next group stays in place.
    size_t insertAt = group.Header + 1;
    for (size_t i = group.Header + 1; i < group.End; ++i) {
        if (!Trim(lines[i]).empty()) insertAt = i + 1;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
}

}  // namespace

std::string WithDefaultApplication(const std::string& mimeAppsText, const std::vector<std::string>& mimeTypes,
                                   const std::string& desktopId) {
    std::vector<std::string> lines = SplitLines(mimeAppsText);
    for (const std::string& mimeType : mimeTypes) {
        RemoveFromRemoved(lines, mimeType, desktopId);
        SetDefault(lines, mimeType, desktopId);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
