#pragma once
#include <string>
#include <vector>

// Edits the text of a mimeapps.list so that the application is the default
// for each type, replacing any other default, and is no longer listed under
// [Removed Associations] for them. Every other line stays as it was.
std::string WithDefaultApplication(const std::string& mimeAppsText, const std::vector<std::string>& mimeTypes,
                                   const std::string& desktopId);
