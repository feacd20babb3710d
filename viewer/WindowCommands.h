#pragma once
// The command objects of the main window, which its action table calls.
#include "viewer/ExportCommands.h"
#include "viewer/LevelViewCommands.h"
#include "viewer/NavigationCommands.h"
#include "viewer/PropertiesCommand.h"
#include "viewer/ViewCommands.h"

struct WindowCommands {
    NavigationCommands Navigation;
    ExportCommands Exports;
    LevelViewCommands LevelView;
    PropertiesCommand Properties;
    ViewCommands View;
};
