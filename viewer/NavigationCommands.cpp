/*
 * Commands check for a running scan, then let the model change its list position or the window
 * open a chosen path; the window does all loading and showing.
 */
#include "viewer/NavigationCommands.h"

#include <optional>

#include "library/TextureModel.h"
#include "viewer/NavigationWindow.h"

NavigationCommands::NavigationCommands(TextureModel& model, NavigationWindow& window)
    : model_(model), window_(window) {}

void NavigationCommands::Open() {
    if (window_.ScanInProgress()) return;
    if (const std::optional<std::string> chosen = window_.ChooseFileToOpen()) window_.OpenFile(*chosen);
}

void NavigationCommands::ShowWhenMoved(bool (TextureModel::*move)()) {
    // The scan test comes first, so the model's position stays put during a scan; a move returning
    // false reloads nothing.
    if (!window_.ScanInProgress() && (model_.*move)()) window_.ShowPosition();
}

void NavigationCommands::Next() { ShowWhenMoved(&TextureModel::Next); }
void NavigationCommands::Previous() { ShowWhenMoved(&TextureModel::Previous); }
void NavigationCommands::First() { ShowWhenMoved(&TextureModel::First); }
void NavigationCommands::Last() { ShowWhenMoved(&TextureModel::Last); }

void NavigationCommands::OpenListed(int32_t index, const std::string& path) {
    const std::vector<std::string>& list = model_.FileList;
    // Bounds are tested before the row is read: with five files, index 5 stops at the size test.
    if (window_.ScanInProgress() || index < 0 || size_t(index) >= list.size() || list[size_t(index)] != path) return;
    // The current row still goes on to GoTo when its file is not on show.
    if (index == model_.FileIndex && window_.ShowsFile(path)) return;
    if (model_.GoTo(index)) window_.ShowPosition();
}
