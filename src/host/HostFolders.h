// The folders the desktop host works with: the player's records, the packaged resources and the folders of
// screenshots. Each is checked once at launch (or before its first use) so that a wrong path is one clear
// message instead of a stream of failures while the game runs.
#pragma once

#include <string>

// $XDG_DATA_HOME/quarvel, else ~/.local/share/quarvel: where a windowed game keeps the player's records.
std::string defaultDataDirectory();

// $XDG_CONFIG_HOME/quarvel, else ~/.config/quarvel: where a window keeps its size between runs.
std::string defaultConfigDirectory();

// $XDG_STATE_HOME/quarvel, else ~/.local/state/quarvel: where a windowed game keeps its log.
std::string defaultStateDirectory();

// A new, empty folder under $TMPDIR (else /tmp), for a run that must not touch the player's records.
bool makeFreshDataDirectory(std::string& directory, std::string& error);

// Creates the folder if needed and proves that a file can be made in it; false with why not.
bool prepareDataDirectory(const std::string& directory, std::string& error);

// True when `root` holds packaged resources at all (a non-empty base/ folder), not that each one is whole.
bool hasResources(const std::string& root);

// The resources a game finds without --resources, from the folder of its executable: res/ beside it (a build
// tree), else the installed share/quarvel/ of its prefix. Empty when neither holds any; `tried` says where.
std::string findResources(const std::string& executableDirectory, std::string& tried);

// The window's icon, as the build renders it from packaging/quarvel.svg: in a build tree's packaging/icons/,
// else in the hicolor theme of the prefix the executable is installed in. Empty when neither has it.
std::string findIcon(const std::string& executableDirectory);

// Creates the folders above `path` (a file about to be written) that do not exist yet.
bool makeParentFolders(const std::string& path, std::string& error);
