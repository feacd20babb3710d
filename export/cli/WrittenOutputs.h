#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <utility>

// The files one run has written, known by device and inode so that two
// spellings of one path (through linked folders, say) still meet. Lets a later texture whose output would
// land on an earlier one's fail instead of replacing it.
class WrittenOutputs {
public:
    // The texture whose output this run wrote at path; empty when none.
    std::string EarlierTextureAt(const std::string& path) const;
    void Record(const std::string& path, const std::string& texture);

private:
    std::map<std::pair<dev_t, ino_t>, std::string> byFile_;
};
