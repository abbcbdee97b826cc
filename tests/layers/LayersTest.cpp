// The folders of src/ are layers: a file may include its own folder and the folders on floors below its own,
// never one above or beside it. Every #include of src/ is read and checked, so an include that runs up the
// order fails here with its file and line, and the graph of includes between folders is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The floors of the folders, from the ground up, as the build lists them (QUARVEL_FLOORS in CMakeLists.txt);
// folders on one floor stand beside each other and may not include one another. Empty when the build's file
// cannot be read, which EveryFolderOfSrcHasAFloor reports.
std::map<std::string, int> readFloors() {
    std::map<std::string, int> floors;
    std::ifstream in(std::string(QUARVEL_BINARY_DIR) + "/layers/floors.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int floor = -1;
        if (line.empty() || line[0] == '#' || !(words >> floor)) {
            continue;
        }
        for (std::string folder; words >> folder;) {
            floors[folder] = floor;
        }
    }
    return floors;
}

const std::map<std::string, int> kFloors = readFloors();

struct Include {
    std::string file;  // relative to src/
    int line = 0;
    std::string from;  // the including file's folder
    std::string to;    // the included header's folder
    std::string text;  // what the directive names
};

fs::path sourceRoot() {
    return fs::path(QUARVEL_SOURCE_DIR) / "src";
}

// The quoted target of an #include line, if it is one.
std::optional<std::string> quotedInclude(const std::string& line, const char open, const char close) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return std::nullopt;
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
        return std::nullopt;
    }
    const std::size_t start = line.find(open, at + 7);
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = line.find(close, start + 1);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    return line.substr(start + 1, end - start - 1);
}

std::string topFolder(const fs::path& relative) {
    return relative.begin()->string();
}

// Every file of src/ that a folder holds (files at the top of src/ are build templates, not code).
std::vector<fs::path> sourceFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot())) {
        const fs::path& path = entry.path();
        const std::string ext = path.extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
            continue;
        }
        const fs::path relative = fs::relative(path, sourceRoot());
        if (std::distance(relative.begin(), relative.end()) > 1) {
            files.push_back(relative);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Scan {
    std::vector<Include> quoted;
    std::vector<Include> system;
};

Scan scanIncludes() {
    Scan scan;
    for (const fs::path& relative : sourceFiles()) {
        std::ifstream in(sourceRoot() / relative);
        std::string text;
        int number = 0;
        const std::string folder = topFolder(relative);
        while (std::getline(in, text)) {
            ++number;
            if (const auto target = quotedInclude(text, '"', '"')) {
                // A bare name is a header beside the file, or the build's generated settings.
                const fs::path named(*target);
                const bool bare = std::distance(named.begin(), named.end()) == 1;
                scan.quoted.push_back(
                    {relative.string(), number, folder, bare ? folder : topFolder(named), *target});
            } else if (const auto header = quotedInclude(text, '<', '>')) {
                scan.system.push_back({relative.string(), number, folder, "", *header});
            }
        }
    }
    return scan;
}

std::string where(const Include& inc) {
    return "src/" + inc.file + ":" + std::to_string(inc.line) + ": #include \"" + inc.text + "\"";
}

TEST(Layers, EveryFolderOfSrcHasAFloor) {
    std::set<std::string> folders;
    for (const fs::path& relative : sourceFiles()) {
        folders.insert(topFolder(relative));
    }
    ASSERT_FALSE(folders.empty()) << "no sources under " << sourceRoot();
    ASSERT_FALSE(kFloors.empty()) << "no floors in " << QUARVEL_BINARY_DIR << "/layers/floors.txt";
    for (const std::string& folder : folders) {
        EXPECT_TRUE(kFloors.count(folder)) << "src/" << folder << "/ is not placed in the order of layers";
    }
}

TEST(Layers, NoIncludeRunsUpOrAcrossTheOrder) {
    const Scan scan = scanIncludes();
    ASSERT_FALSE(scan.quoted.empty());
    for (const Include& inc : scan.quoted) {
        if (inc.from == inc.to) {
            continue;
        }
        const auto from = kFloors.find(inc.from);
        const auto to = kFloors.find(inc.to);
        if (from == kFloors.end() || to == kFloors.end()) {
            ADD_FAILURE() << where(inc) << ": a folder the order of layers does not know";
            continue;
        }
        EXPECT_LT(to->second, from->second) << where(inc) << ": " << inc.from << " may not include " << inc.to
                                            << (to->second == from->second ? " (beside it)" : " (above it)");
    }
}

// The rows of the README's Layout table (| floor | folder | what is there |), each with the src/ folders its
// second cell names in backquotes.
struct ReadmeRow {
    int line = 0;
    int floor = -1;
    std::vector<std::string> folders;  // such as "engine" or "engine/sdl"
};

std::vector<ReadmeRow> readmeFloors(const std::string& readme) {
    std::vector<ReadmeRow> rows;
    std::istringstream in(readme);
    bool inLayout = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("## ", 0) == 0) {
            inLayout = line == "## Layout";
            continue;
        }
        std::istringstream cells(line);
        std::string empty;
        std::string floorCell;
        std::string folderCell;
        if (!inLayout || line.rfind("| ", 0) != 0 || !std::getline(cells, empty, '|') ||
            !std::getline(cells, floorCell, '|') || !std::getline(cells, folderCell, '|')) {
            continue;
        }
        ReadmeRow row{number, -1, {}};
        std::istringstream floorWords(floorCell);
        if (!(floorWords >> row.floor)) {
            continue;  // the heading, or the table of the other folders
        }
        for (std::size_t at = folderCell.find("`src/"); at != std::string::npos;
             at = folderCell.find("`src/", at + 1)) {
            const std::size_t end = folderCell.find('`', at + 1);
            std::string folder = folderCell.substr(at + 5, end == std::string::npos ? 0 : end - at - 5);
            if (!folder.empty() && folder.back() == '/') {
                folder.pop_back();
            }
            row.folders.push_back(folder);
        }
        rows.push_back(row);
    }
    return rows;
}

// The README's table of floors says what the build says: each folder on its floor, a row for every folder,
// from the top floor down.
TEST(Layers, TheReadmesLayoutTableHasTheBuildsFloors) {
    std::ifstream in(fs::path(QUARVEL_SOURCE_DIR) / "README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<ReadmeRow> rows = readmeFloors(readme);
    ASSERT_FALSE(rows.empty()) << "README.md has no table of floors under ## Layout";
    ASSERT_FALSE(kFloors.empty());
    std::set<std::string> listed;
    int above = 1 << 30;
    for (const ReadmeRow& row : rows) {
        const std::string at = "README.md:" + std::to_string(row.line) + ": ";
        EXPECT_FALSE(row.folders.empty()) << at << "a floor's row names no src/ folder";
        EXPECT_LE(row.floor, above) << at << "the floors go from the top down";
        above = row.floor;
        for (const std::string& folder : row.folders) {
            const std::string top = topFolder(fs::path(folder));
            const auto floor = kFloors.find(top);
            if (floor == kFloors.end()) {
                ADD_FAILURE() << at << "src/" << folder << "/ is no layer of the build";
                continue;
            }
            EXPECT_EQ(row.floor, floor->second)
                << at << "src/" << folder << "/ is on floor " << floor->second;
            if (folder == top) {
                listed.insert(top);
            }
        }
    }
    for (const auto& [folder, floor] : kFloors) {
        EXPECT_TRUE(listed.count(folder))
            << "README.md's Layout table has no row for src/" << folder << "/ (floor " << floor << ")";
    }
}

TEST(Layers, OnlyTheBackendsSeeSdlAndEglAndOnlyThePlatformSeesJni) {
    const Scan scan = scanIncludes();
    for (const Include& inc : scan.system) {
        const std::string& h = inc.text;
        const bool windowing = h.rfind("SDL", 0) == 0 || h.rfind("EGL/", 0) == 0 || h.rfind("X11/", 0) == 0;
        if (windowing) {
            EXPECT_EQ(inc.from, "engine") << "src/" << inc.file << ":" << inc.line << ": <" << h << ">";
        }
        if (h == "jni.h") {
            EXPECT_EQ(inc.from, "platform") << "src/" << inc.file << ":" << inc.line << ": <" << h << ">";
        }
    }
}

TEST(Layers, TheIncludeGraphBetweenFoldersHasNoCycle) {
    const Scan scan = scanIncludes();
    std::map<std::string, std::map<std::string, int>> graph;
    for (const Include& inc : scan.quoted) {
        graph[inc.from];
        if (inc.from != inc.to) {
            ++graph[inc.from][inc.to];
        }
    }
    std::vector<std::string> order;
    for (const auto& [folder, edges] : graph) {
        order.push_back(folder);
    }
    const auto floor = [](const std::string& f) { return kFloors.count(f) ? kFloors.at(f) : 99; };
    std::stable_sort(order.begin(), order.end(),
                     [&](const std::string& a, const std::string& b) { return floor(a) < floor(b); });
    std::cout << "includes between the folders of src/ (count of #include lines), from the ground up:\n";
    for (const std::string& folder : order) {
        std::cout << "  " << folder << " (floor " << floor(folder) << ") ->";
        for (const auto& [to, count] : graph[folder]) {
            std::cout << " " << to << "(" << count << ")";
        }
        std::cout << "\n";
    }

    // Depth-first, with the folders on the current path marked: reaching one of them again closes a cycle.
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    const std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
        state[folder] = 1;
        path.push_back(folder);
        for (const auto& [to, count] : graph[folder]) {
            if (state[to] == 1) {
                cycle.assign(std::find(path.begin(), path.end(), to), path.end());
                cycle.push_back(to);
                return true;
            }
            if (state[to] == 0 && visit(to)) {
                return true;
            }
        }
        path.pop_back();
        state[folder] = 2;
        return false;
    };
    for (const std::string& folder : order) {
        if (state[folder] == 0 && visit(folder)) {
            break;
        }
    }
    std::string shown;
    for (const std::string& f : cycle) {
        shown += (shown.empty() ? "" : " -> ") + f;
    }
    EXPECT_TRUE(cycle.empty()) << "the folders include each other in a loop: " << shown;
    if (cycle.empty()) {
        std::cout << "no cycle between folders\n";
    }
}

}  // namespace
