#pragma once
#include <string>

// The shared-mime-info package that names the two file types by extension
// (in any letter case) and gives them the program's icon.
std::string MimePackageXml();
