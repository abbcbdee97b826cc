// Where the host finds the window's icon (a build tree's rendering, else the hicolor theme of the prefix it
// is installed in, from bin/ or games/) and where a window keeps its log.
#include "host/HostFolders.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The same tail ends both places an icon can lie in: below packaging/icons in the build tree and
// below share/icons/hicolor in a prefix. The size is part of it, so an icon kept at 48x48 alone
// doesn't match.
const char* const kIcon = "128x128/apps/org.quarvel.Quarvel.png";

// The parent folders are made first because an ofstream doesn't create them. The content is no
// real picture: the tests compare paths and never load the file.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "png";
}

// Sets or clears an environment variable for as long as it lives.
class Variable {
public:
    // The old value is saved before the change, and as a string of its own, since setenv may
    // invalidate what getenv returned. An empty value and nullopt differ: "" sets the variable to
    // nothing, nullopt removes it.
    Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* const current = std::getenv(name)) {
            previous_ = current;
        }
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    // A variable that was not set before is removed again rather than left empty, so later tests
    // see the environment they would have had.
    ~Variable() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }
    // A copy would put the old value back a second time, at the end of its own life.
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> previous_;
};

}  // namespace

TEST(HostFolders, TheIconIsFoundInTheBuildTreeElseInThePrefixTheGameIsInstalledIn) {
    const fs::path root = fs::path(QUARVEL_BINARY_DIR) / "main-scratch/icon";
    // Clears what an interrupted run left behind, since an old icon could satisfy a case that
    // expects none. A folder that doesn't exist is no error here.
    fs::remove_all(root);
    touch(root / "build/packaging/icons" / kIcon);
    touch(root / "usr/share/icons/hicolor" / kIcon);
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/games");
    fs::create_directories(root / "elsewhere/bin");
    // Another size only: not the one the window takes.
    touch(root / "other/share/icons/hicolor/48x48/apps/org.quarvel.Quarvel.png");
    fs::create_directories(root / "other/bin");
    struct Case {
        const char* executableFolder;
        std::string found;
    };
    // usr/bin and usr/games both lead to the one icon under usr/share. The last two cases expect
    // an empty string: elsewhere has no share folder at all, and other has the icon in the wrong
    // size.
    for (const Case& c : {Case{"build", (root / "build/packaging/icons" / kIcon).string()},
                          Case{"usr/bin", (root / "usr/share/icons/hicolor" / kIcon).string()},
                          Case{"usr/games", (root / "usr/share/icons/hicolor" / kIcon).string()},
                          Case{"elsewhere/bin", ""}, Case{"other/bin", ""}}) {
        SCOPED_TRACE(c.executableFolder);
        EXPECT_EQ(findIcon((root / c.executableFolder).string()), c.found);
    }
    fs::remove_all(root);
}

TEST(HostFolders, TheLogsFolderIsTheStateHomesElseUnderHome) {
    struct Case {
        std::optional<std::string> state;
        std::optional<std::string> home;
        std::string folder;
    };
    // An empty state home counts as an unset one: "" with home /h gives /h/.local/state/quarvel,
    // as nullopt does. With neither variable the folder is the relative .quarvel.
    for (const Case& c :
         {Case{"/x/state", "/h", "/x/state/quarvel"}, Case{"", "/h", "/h/.local/state/quarvel"},
          Case{std::nullopt, "/h", "/h/.local/state/quarvel"},
          Case{std::nullopt, std::nullopt, ".quarvel"}}) {
        SCOPED_TRACE(c.folder);
        // Both variables are set before the call and put back at the end of each round, so no case
        // sees the values of the one before.
        const Variable state("XDG_STATE_HOME", c.state);
        const Variable home("HOME", c.home);
        EXPECT_EQ(defaultStateDirectory(), c.folder);
    }
}

// The records' and the window's folders keep to the same rule, each with its own variable and folder.
TEST(HostFolders, TheRecordsAndWindowFoldersAreTheirXdgHomesElseUnderHome) {
    struct Case {
        const char* variable;
        // A function pointer lets one table run both folder functions through the same checks.
        std::string (*folder)();
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    for (const Case& c :
         {Case{"XDG_DATA_HOME", defaultDataDirectory, "/x/data", "/h", "/x/data/quarvel"},
          Case{"XDG_DATA_HOME", defaultDataDirectory, "", "/h", "/h/.local/share/quarvel"},
          Case{"XDG_DATA_HOME", defaultDataDirectory, std::nullopt, std::nullopt, ".quarvel"},
          Case{"XDG_CONFIG_HOME", defaultConfigDirectory, "/x/config", "/h", "/x/config/quarvel"},
          Case{"XDG_CONFIG_HOME", defaultConfigDirectory, std::nullopt, "/h", "/h/.config/quarvel"},
          Case{"XDG_CONFIG_HOME", defaultConfigDirectory, "", std::nullopt, ".quarvel"}}) {
        SCOPED_TRACE(c.expected);
        const Variable xdg(c.variable, c.xdg);
        const Variable home("HOME", c.home);
        EXPECT_EQ(c.folder(), c.expected);
    }
}
