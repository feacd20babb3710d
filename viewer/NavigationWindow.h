#pragma once
#include <optional>
#include <string>

// What the navigation commands ask of the window: they move the model
// through its list, and the window shows where they got to.
class NavigationWindow {
public:
    // True while a folder scan lets pending events through: no command may
    // rebuild or walk the list meanwhile.
    virtual bool ScanInProgress() const = 0;
    // The file chosen in the Open dialog; nothing when it was cancelled.
    virtual std::optional<std::string> ChooseFileToOpen() = 0;
    // Lists the folder of `path` and shows the file.
    virtual void OpenFile(const std::string& path) = 0;
    // Shows the model's position.
    virtual void ShowPosition() = 0;
    // The texture of `path` is loaded and on show now.
    virtual bool ShowsFile(const std::string& path) const = 0;

protected:
    ~NavigationWindow() = default;
};
