#include "shell/MimeAppsList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::vector<std::string> Types = {"image/x-paa", "image/x-pac"};
const std::string Id = "vorel-ruvoruraz.desktop";

struct ListCase {
    const char* name;
    std::string before;
    std::string after;
};

TEST(MimeAppsList, MakesTheProgramTheDefaultAndLeavesTheRestAlone) {
    const ListCase cases[] = {
        {"no file yet", "",
         "[Default Applications]\n"
         "image/x-paa=vorel-ruvoruraz.desktop;\n"
         "image/x-pac=vorel-ruvoruraz.desktop;\n"},
        {"another default replaced, other lines kept",
         "# mine\n"
         "[Added Associations]\n"
         "image/x-paa=gimp.desktop;\n"
         "\n"
         "[Default Applications]\n"
         "text/plain=gedit.desktop;\n"
         "image/x-paa = gimp.desktop;eog.desktop;\n"
         "\n"
         "[Other]\n"
         "image/x-pac=unrelated\n",
         "# mine\n"
         "[Added Associations]\n"
         "image/x-paa=gimp.desktop;\n"
         "\n"
         "[Default Applications]\n"
         "text/plain=gedit.desktop;\n"
         "image/x-paa=vorel-ruvoruraz.desktop;\n"
         "image/x-pac=vorel-ruvoruraz.desktop;\n"
         "\n"
         "[Other]\n"
         "image/x-pac=unrelated\n"},
        {"group added after a file without a final newline", "[Added Associations]\ntext/plain=a.desktop;",
         "[Added Associations]\n"
         "text/plain=a.desktop;\n"
         "\n"
         "[Default Applications]\n"
         "image/x-paa=vorel-ruvoruraz.desktop;\n"
         "image/x-pac=vorel-ruvoruraz.desktop;\n"},
        {"removed association lifted",
         "[Removed Associations]\n"
         "image/x-paa=vorel-ruvoruraz.desktop;\n"
         "image/x-pac=gimp.desktop;vorel-ruvoruraz.desktop;eog.desktop;\n",
         "[Removed Associations]\n"
         "image/x-pac=gimp.desktop;eog.desktop;\n"
         "\n"
         "[Default Applications]\n"
         "image/x-paa=vorel-ruvoruraz.desktop;\n"
         "image/x-pac=vorel-ruvoruraz.desktop;\n"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string once = WithDefaultApplication(c.before, Types, Id);
        EXPECT_EQ(once, c.after);
        EXPECT_EQ(WithDefaultApplication(once, Types, Id), once);
    }
}

}  // namespace
