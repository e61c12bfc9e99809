#pragma once

#include <string>
#include <vector>

// The program keeps a few settings between runs (the maps opened lately, the
// window's layout) in one INI file under its own organisation and name in the
// user's configuration folder: ~/.config/Quarvel/quarvel.ini. A plain
// `QSettings settings;` anywhere in the window reaches that file once
// SetUpProgramSettings has run.

// Names the program (organisation "Quarvel", application "quarvel"), makes INI the
// format of a plain QSettings, and sends the settings that Qt's own dialogs
// keep for themselves (the file dialog's folder history, the colour dialog's
// custom colours, under "QtProject") nowhere, so that nothing but the
// program's own file is written into the user's configuration. Called once,
// by the application object, before any window is made.
void SetUpProgramSettings();

// The most maps File > Open Recent lists.
constexpr int MaxRecentMaps = 10;

// The maps opened lately, newest first, as absolute paths; at most MaxRecentMaps.
std::vector<std::string> RecentMaps();

// Puts `path` (made absolute) first in the list of recent maps, dropping an
// older entry of the same file and the oldest beyond MaxRecentMaps.
void RememberRecentMap(const std::string& path);

// Takes `path` out of the list, as when it can no longer be opened.
void ForgetRecentMap(const std::string& path);

// Empties the list.
void ClearRecentMaps();
