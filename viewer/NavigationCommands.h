#pragma once
#include <cstdint>
#include <string>

class NavigationWindow;
class TextureModel;

// Open, Next, Previous, First and Last, and the grid's choice of a file: the
// model moves through its list, and each move it takes is shown. Nothing
// moves while a scan is under way.
class NavigationCommands {
public:
    // Both must outlive this object.
    NavigationCommands(TextureModel& model, NavigationWindow& window);

    void Open();
    void Next();
    void Previous();
    void First();
    void Last();
    // The file at `index` of the list, chosen in a list that may be older:
    // only a row that still names the same file is opened, and the file on
    // show is not loaded again.
    void OpenListed(int32_t index, const std::string& path);

private:
    // Moves the model with `move`, and shows the position when it moved.
    void ShowWhenMoved(bool (TextureModel::*move)());

    TextureModel& model_;
    NavigationWindow& window_;
};
