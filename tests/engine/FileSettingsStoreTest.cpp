/*
 * Exercises the settings store on real folders: setString puts values in, flush takes them to
 * disk, and another store opened on the same folder reads them back. The tests also act on the
 * files behind the store: the current file, its backup, the temporary file and the damaged files
 * moved aside. Hand-built files get a correct checksum, so that a refusal comes from the field
 * under test. Loading happens in the constructor, so a log capture has to exist before the store
 * it watches. At the end a separate writer process is killed repeatedly, and the files it leaves
 * are compared with what it reported.
 */
#include "engine/FileSettingsStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/tools/CounterValue.h"
#include "support/Scratch.h"

// POSIX leaves the declaration of environ to the program. WriterProcess passes it on, so the
// writer runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::FileSettingsStore;

using TempDir = testscratch::TemporaryFolder;

// Collects log lines for as long as it lives. The sink is global and keeps a pointer to this
// object, so the object must stay where it was made, and the destructor takes the sink away before
// lines_ is gone. Captures do not nest: the end of an inner one would silence the outer one too.
class LogCapture {
public:
    LogCapture() {
        engine::Log::setSink(
            [this](const std::string& tag, const std::string& line) { lines_.push_back(tag + ": " + line); });
    }
    ~LogCapture() { engine::Log::setSink(nullptr); }

    bool mentions(const std::string& text) const {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes over the file in place, so its inode stays and any other hard link to it changes as well.
// A flush of the store puts a new file under the name instead.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Directory order is unspecified, so the paths are sorted; two calls can then be compared
// directly. rfind with position 0 matches the prefix at the start of the name and nowhere else.
std::vector<std::string> movedAside(const std::string& directory) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().filename().string().rfind("settings.qvs.bad-", 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Four bytes, highest first: 300 gives 00 00 01 2c. The braces build the string from single
// characters, so zero bytes are kept.
std::string u32(const uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Each text comes after its length: entry("a", "1") is 00 00 00 01 'a' 00 00 00 01 '1', ten bytes.
std::string entry(const std::string& key, const std::string& value) {
    return u32(static_cast<uint32_t>(key.size())) + key + u32(static_cast<uint32_t>(value.size())) + value;
}

// A file in the store's format with a correct checksum around whatever header fields and body it is given,
// so that the tests below reach the checks behind the checksum.
std::string sealed(const uint32_t version, const uint32_t count, const std::string& body) {
    // The header is 16 bytes: the mark, the version, the entry count and the body length. The
    // count is taken as given and may disagree with the body, which some cases below rely on. With
    // one ten-byte entry the file is 16 + 10 + 4 = 30 bytes.
    std::string file = "QVST" + u32(version) + u32(count) + u32(static_cast<uint32_t>(body.size())) + body;
    // The checksum covers the header as well as the body, so a test that changes either has to
    // build the file again through here.
    const auto crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(file.data()),
                           static_cast<uInt>(file.size()));
    return file + u32(static_cast<uint32_t>(crc));
}

TEST(FileSettingsStoreTest, KeepsArbitraryBytesAcrossStoreObjects) {
    std::string big(100 * 1024, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        // Since 7 * 256 is a multiple of 256, i * 7 alone would repeat in each block of 256 bytes.
        // Adding i / 256 shifts the next block by one (byte 0 is 0, byte 256 is 1), so lost or
        // swapped neighbouring blocks would show.
        big[i] = static_cast<char>(i * 7 + i / 256);
    }
    struct Case {
        std::string key;
        std::string value;
    };
    // Strings with zero bytes are given their length, because the plain constructor would stop at
    // the first zero. The key "empty" holds an empty value, which must come back as such and not
    // as the default "missing".
    const std::vector<Case> cases = {
        {"user_db",
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\nOTo7\r\n"},
        {std::string("nul\0key", 7), std::string("\0\0x\0", 4)},
        {"empty", ""},
        {"big", big},
        {"\r\n", "a key of CR LF"},
        {"", "the empty key"},
    };
    const TempDir dir;
    {
        FileSettingsStore store(dir.path());
        // Flushed before the cases are set, so the second flush has to replace one value and carry
        // the other over untouched.
        store.setString("big", "replaced by the second flush");
        store.setString("dropped?", "no: values are never removed");
        ASSERT_TRUE(store.flush());
        for (const Case& c : cases) {
            store.setString(c.key, c.value);
        }
        ASSERT_TRUE(store.flush());
    }
    const FileSettingsStore reopened(dir.path());
    for (const Case& c : cases) {
        EXPECT_EQ(reopened.getString(c.key, "missing"), c.value) << "key of " << c.key.size() << " bytes";
    }
    EXPECT_EQ(reopened.getString("dropped?", "missing"), "no: values are never removed");
    EXPECT_EQ(reopened.getString("never set", "fallback"), "fallback");
    EXPECT_TRUE(movedAside(dir.path()).empty());
    EXPECT_FALSE(fs::exists(reopened.path() + ".tmp"));
}

TEST(FileSettingsStoreTest, CreatesAMissingDirectoryAndItsParents) {
    const TempDir dir;
    const std::string nested = dir.path() + "/a/b/c";
    // Opening the store makes the folders, which is checked before anything is flushed.
    FileSettingsStore store(nested);
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(store.path(), nested + "/settings.qvs");
    store.setString("key", "value");
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(FileSettingsStore(nested).getString("key", ""), "value");
}

// Guards the hand-built files of the next test: if this fails, they would be rejected for the wrong reason.
TEST(FileSettingsStoreTest, ReadsAFileBuiltToTheDocumentedFormat) {
    const TempDir dir;
    writeFile(dir.path() + "/settings.qvs",
              sealed(1, 2, entry("a", "1\r\n") + entry("b", std::string(1, '\0'))));
    const FileSettingsStore store(dir.path());
    EXPECT_EQ(store.getString("a", ""), "1\r\n");
    EXPECT_EQ(store.getString("b", ""), std::string(1, '\0'));
    EXPECT_TRUE(movedAside(dir.path()).empty());
}

TEST(FileSettingsStoreTest, MovesAnUnparsableFileAsideAndStartsEmpty) {
    std::string good;
    {
        const TempDir dir;
        FileSettingsStore store(dir.path());
        store.setString("a", "first\r\n");
        store.setString("b", std::string(300, 'b'));
        ASSERT_TRUE(store.flush());
        good = readFile(store.path());
    }
    // Works on a copy, so `good` stays whole for the other cases. XOR with a nonzero value changes
    // the byte whatever it was.
    const auto flipped = [&](const size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // In the layout that sealed() builds, `good` is 16 + 16 + 309 + 4 = 345 bytes, so its middle,
    // byte 172, lies inside the value of "b". The sealed cases have a correct checksum and fail on
    // one rule each: the length 0xfffffff0 would wrap round if added to an offset in 32 bits, a
    // value claims 5 bytes where 3 follow, and keys have to be strictly ascending, which rules out
    // both a repeated key and a wrong order.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"cut inside the header", good.substr(0, 10)},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"one byte too long", good + "x"},
        {"a body byte flipped", flipped(good.size() / 2)},
        {"a checksum byte flipped", flipped(good.size() - 1)},
        {"a text file", "a=first\r\nb=bbb\r\n"},
        {"another version", sealed(2, 1, entry("a", "1"))},
        {"a key length past the end", sealed(1, 1, u32(0xfffffff0u) + "abc")},
        {"a value length past the end", sealed(1, 1, u32(1) + "a" + u32(5) + "abc")},
        {"more entries counted than present", sealed(1, 3, entry("a", "1"))},
        {"a key twice", sealed(1, 2, entry("a", "1") + entry("a", "2"))},
        {"keys out of order", sealed(1, 2, entry("b", "1") + entry("a", "2"))},
        {"bytes after the last entry", sealed(1, 1, entry("a", "1") + "zz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        writeFile(dir.path() + "/settings.qvs", c.bytes);
        const LogCapture log;
        FileSettingsStore store(dir.path());
        EXPECT_EQ(store.getString("a", "none"), "none");

        const std::vector<std::string> aside = movedAside(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), c.bytes);
        EXPECT_TRUE(log.mentions(fs::path(aside[0]).filename().string()));

        store.setString("a", "new");
        ASSERT_TRUE(store.flush());
        // Saving afterwards must neither move another file aside nor touch the one already kept.
        EXPECT_EQ(movedAside(dir.path()), aside);
        EXPECT_EQ(readFile(aside[0]), c.bytes);
        EXPECT_EQ(FileSettingsStore(dir.path()).getString("a", ""), "new");
    }
}

// Two generations of a player's records, as the record store keeps them (base64 text with CR LF).
struct Generation {
    std::string gems;
    std::string highScore;
};
// Both fields differ between the two generations, so a mixture of old and new passes for neither.
const Generation kOlder = {"AAAAdwAAAAA=", "AABTnQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\nAAAA"};
const Generation kNewer = {"AAAAeAAAAAA=", "AABWLgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\nAAAA"};

// Sets the two values and leaves the flush to the caller. Where a local variable is also called
// store, it hides this function, and the call has to be written ::store.
void store(FileSettingsStore& store, const Generation& g) {
    store.setString("g_db", g.gems);
    store.setString("pop_db", g.highScore);
}

bool holds(const FileSettingsStore& store, const Generation& g) {
    return store.getString("g_db", "") == g.gems && store.getString("pop_db", "") == g.highScore;
}

// The entries a file holds, or nothing when it does not parse.
bool parsesAs(const std::string& path, const Generation& g) {
    // A missing file reads as no bytes, which does not parse, so the answer is false for it too.
    const std::string bytes = readFile(path);
    std::map<std::string, std::string> values;
    // A null result means the bytes parsed, and the values are looked at only then. A key that is
    // absent becomes an empty string through operator[] and so does not match.
    return FileSettingsStore::parse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                    values) == nullptr &&
           values["g_db"] == g.gems && values["pop_db"] == g.highScore;
}

// The file's identity and times: a flush that rewrites or links it changes one of them.
std::string stamp(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return "none";
    }
    // A replaced file has another inode, a link added or removed changes the link count, and
    // writing in place changes the times. The nanoseconds are needed because several flushes fit
    // into one second.
    return std::to_string(info.st_ino) + " " + std::to_string(info.st_nlink) + " " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " +
           std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
}

// The ways a settings file has been found damaged; each time the older generation comes back.
TEST(FileSettingsStoreTest, ADamagedFileGivesBackThePreviousGeneration) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
        // Whether the backup is damaged too; the store then starts empty.
        bool backupToo = false;
    };
    // Turns a function from bytes to bytes into damage done to a file. The old contents are read
    // as an argument, before writeFile opens the file and empties it. The function is captured by
    // value because the parameter is gone by the time the case runs.
    const auto replaceWith = [](std::function<std::string(const std::string&)> bytes) {
        return [bytes](const std::string& path) { writeFile(path, bytes(readFile(path))); };
    };
    const std::vector<Case> cases = {
        {"random bytes", replaceWith([](const std::string& good) {
             std::mt19937 random(7);
             std::string bytes(good.size(), '\0');
             for (char& c : bytes) {
                 c = static_cast<char>(random());
             }
             return bytes;
         })},
        {"cut short", replaceWith([](const std::string& good) { return good.substr(0, good.size() - 7); })},
        {"text",
         replaceWith([](const std::string&) { return std::string("g_db=AAAAdwAAAAA=\npop_db=0\n"); })},
        {"empty", replaceWith([](const std::string&) { return std::string(); })},
        {"a folder in its place",
         [](const std::string& path) {
             // The folder has something in it, so a plain remove would not clear it out of the
             // way.
             fs::remove(path);
             fs::create_directories(path + "/inside");
         }},
        {"one flipped byte", replaceWith([](std::string bytes) {
             bytes[bytes.size() / 3] = static_cast<char>(bytes[bytes.size() / 3] ^ 0x01);
             return bytes;
         })},
        {"missing", [](const std::string& path) { fs::remove(path); }},
        {"cut short, the backup too",
         [](const std::string& path) {
             // Thirty bytes keep the 16-byte header whole and cut the file inside its body.
             for (const std::string& file : {path, path + ".bak"}) {
                 writeFile(file, readFile(file).substr(0, 30));
             }
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        {
            // Two flushes are needed: the second one makes the older generation the backup. That
            // is checked before the damage, since the rest of the case depends on it.
            FileSettingsStore first(dir.path());
            store(first, kOlder);
            ASSERT_TRUE(first.flush());
            store(first, kNewer);
            ASSERT_TRUE(first.flush());
            ASSERT_TRUE(parsesAs(first.backupPath(), kOlder));
            c.damage(first.path());
        }
        // Created after the first store has gone, so the single line expected below comes from the
        // second store's loading.
        const LogCapture log;
        FileSettingsStore store(dir.path());
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(log.mentions(store.backupPath()));
        if (c.backupToo) {
            EXPECT_EQ(store.getString("g_db", "none"), "none");
            EXPECT_TRUE(log.mentions("starting empty"));
            continue;
        }
        EXPECT_TRUE(holds(store, kOlder));
        EXPECT_TRUE(log.mentions("loaded the previous generation"));
        // What was damaged stays for a person to look at.
        EXPECT_EQ(movedAside(dir.path()).size(), std::string(c.name) == "missing" ? 0u : 1u);

        // The file is written again even though nothing changed since the load, and the older
        // generation stays the backup until a good file has been replaced.
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(parsesAs(store.path(), kOlder));
        EXPECT_TRUE(parsesAs(store.backupPath(), kOlder));
        // The good file now being replaced holds the recovered older generation, so the backup
        // that this flush leaves still holds the older one.
        store.setString("g_db", "AAAAeQAAAAA=");
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(parsesAs(store.backupPath(), kOlder));
        EXPECT_EQ(FileSettingsStore(dir.path()).getString("g_db", ""), "AAAAeQAAAAA=");
    }
}

// The life record is saved on every frame of a second; only a change may cost a write.
TEST(FileSettingsStoreTest, AFlushOfTheBytesLastWrittenTouchesNoFile) {
    const TempDir dir;
    FileSettingsStore store(dir.path());
    ::store(store, kOlder);
    ASSERT_TRUE(store.flush());
    ::store(store, kNewer);
    ASSERT_TRUE(store.flush());
    const std::string current = stamp(store.path());
    const std::string backup = stamp(store.backupPath());

    // Setting the same values again must not count as a change. If these flushes wrote the file,
    // the newer generation would become the backup and the older one would be lost.
    for (int frame = 0; frame < 3; ++frame) {
        ::store(store, kNewer);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(stamp(store.path()), current);
    EXPECT_EQ(stamp(store.backupPath()), backup) << "an unchanged flush rotated the backup";
    EXPECT_TRUE(parsesAs(store.backupPath(), kOlder));

    // A change is on disk when flush returns, and the file it replaced became the backup.
    struct stat before {};
    ASSERT_EQ(::lstat(store.path().c_str(), &before), 0);
    store.setString("l_db", "AAAABgAAAB4=");
    ASSERT_TRUE(store.flush());
    struct stat after {};
    struct stat kept {};
    ASSERT_EQ(::lstat(store.path().c_str(), &after), 0);
    ASSERT_EQ(::lstat(store.backupPath().c_str(), &kept), 0);
    // The current name now leads to a new file, and the backup is the former file itself, not a
    // copy of it. The inode numbers can be trusted here because the old file still exists under
    // the backup name, so its number cannot have been given to the new one.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(kept.st_ino, before.st_ino);
    EXPECT_EQ(FileSettingsStore(dir.path()).getString("l_db", ""), "AAAABgAAAB4=");
    EXPECT_TRUE(parsesAs(store.backupPath(), kNewer));
}

// A file changed behind the store's back is not linked as the backup: the backup holds what the store wrote.
TEST(FileSettingsStoreTest, TheBackupIsAlwaysAGenerationTheStoreWrote) {
    const TempDir dir;
    FileSettingsStore store(dir.path());
    ::store(store, kOlder);
    ASSERT_TRUE(store.flush());
    // One flush has been made, so the changed file is the sole copy of the older generation on
    // disk. The backup expected below therefore has to come from what the store itself remembers,
    // not from the file.
    std::string bytes = readFile(store.path());
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
    writeFile(store.path(), bytes);

    ::store(store, kNewer);
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(parsesAs(store.backupPath(), kOlder));
    EXPECT_TRUE(parsesAs(store.path(), kNewer));
}

// A kill between the two renames of a flush leaves the backup as another name of the current file.
TEST(FileSettingsStoreTest, ABackupThatIsTheCurrentFileIsRotatedCleanly) {
    const TempDir dir;
    std::string path;
    {
        FileSettingsStore first(dir.path());
        store(first, kOlder);
        ASSERT_TRUE(first.flush());
        path = first.path();
    }
    // Gives one file both names, the current and the backup.
    ASSERT_EQ(::link(path.c_str(), (path + ".bak").c_str()), 0);
    FileSettingsStore store(dir.path());
    EXPECT_TRUE(holds(store, kOlder));
    ::store(store, kNewer);
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(parsesAs(store.backupPath(), kOlder));
    EXPECT_TRUE(parsesAs(store.path(), kNewer));
    // rename() between two names of the same file succeeds and does nothing, so the temporary name
    // would stay behind if the store relied on the rename to remove it.
    EXPECT_FALSE(fs::exists(store.backupPath() + ".tmp"));
}

TEST(FileSettingsStoreTest, MovingAsideNeverReplacesAnEarlierFile) {
    const TempDir dir;
    const LogCapture log;
    std::vector<std::string> written;
    for (const char* const bytes : {"first damaged file", "second", "third"}) {
        writeFile(dir.path() + "/settings.qvs", bytes);
        // Opening is enough to move the file aside; nothing is flushed here.
        const FileSettingsStore store(dir.path());
        written.push_back(bytes);
    }
    std::vector<std::string> kept;
    for (const std::string& path : movedAside(dir.path())) {
        kept.push_back(readFile(path));
    }
    // Contents are compared without regard to order, since the order of the names need not be the
    // order of writing.
    std::sort(kept.begin(), kept.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(kept, written);
}

TEST(FileSettingsStoreTest, IgnoresTheTemporaryFileOfAnUnfinishedFlush) {
    const TempDir dir;
    std::string path;
    {
        FileSettingsStore store(dir.path());
        store.setString("a", "committed");
        ASSERT_TRUE(store.flush());
        path = store.path();
    }
    // What a flush killed half-way through its write leaves: the start of a newer file.
    const std::string newer = sealed(1, 1, entry("a", "never committed"));
    writeFile(path + ".tmp", newer.substr(0, newer.size() / 2));

    const LogCapture log;
    FileSettingsStore store(dir.path());
    EXPECT_EQ(store.getString("a", ""), "committed");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(movedAside(dir.path()).empty());
    // Nothing was set since the load, and still the leftover temporary file has to be gone after
    // this flush.
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// A store that cannot be written fails on every save, and the life record saves on every frame of a second:
// each reason is logged once while it repeats, and again only after a flush has succeeded in between.
TEST(FileSettingsStoreTest, AFailedFlushIsLoggedOncePerReasonNotOncePerSave) {
    const TempDir dir;
    // A folder below the temporary one, so a step can remove it and bring it back while the outer
    // folder stays.
    const std::string directory = dir.path() + "/store";
    const LogCapture log;
    FileSettingsStore store(directory);
    store.setString("a", "1");
    const std::string temp = store.path() + ".tmp";
    struct Step {
        const char* what;
        std::function<void()> prepare;
        bool flushes;
        // The total since the test began, not the lines of this step.
        size_t linesAfter;
    };
    // Each step starts from the state the one before it left, so their order matters. The totals
    // run 1, 1, 2, 2, 3: a new reason adds a line and a repeated one does not, and the success in
    // the fourth step lets the first reason be logged again. Removing the directory also removes
    // the folder that blocked the temporary name.
    const std::vector<Step> steps = {
        {"the temporary file's name is taken", [&] { fs::create_directory(temp); }, false, 1},
        {"the same again", [] {}, false, 1},
        {"the directory is gone", [&] { fs::remove_all(directory); }, false, 2},
        {"the directory is back", [&] { fs::create_directories(directory); }, true, 2},
        {"the first reason once more, for a changed value",
         [&] {
             fs::create_directory(temp);
             // The value has to change, because a flush of the bytes last written touches no file
             // and would not meet the obstacle.
             store.setString("a", "2");
         },
         false, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.prepare();
        for (int save = 0; save < 3; ++save) {
            EXPECT_EQ(store.flush(), step.flushes);
        }
        EXPECT_EQ(log.lines().size(), step.linesAfter);
    }
}

TEST(FileSettingsStoreTest, AFailedFlushReturnsFalseAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        // Prepares the case under `root`, returning the store's directory.
        std::function<std::string(const std::string& root)> before;
        // Runs once the store is open.
        std::function<void(const std::string& directory)> after;
    };
    const auto nothing = [](const std::string&) {};
    const std::vector<Case> cases = {
        {"the directory would be under a regular file",
         [](const std::string& root) {
             writeFile(root + "/file", "not a directory");
             return root + "/file/settings";
         },
         nothing},
        {"the directory is removed after opening", [](const std::string& root) { return root + "/gone"; },
         [](const std::string& directory) { fs::remove_all(directory); }},
        {"the temporary file's name is taken by a directory",
         [](const std::string& root) {
             // This store leaves a good file behind first, so the case can show that a failed
             // flush does not alter it.
             FileSettingsStore old(root);
             old.setString("a", "old");
             old.flush();
             fs::create_directory(old.path() + ".tmp");
             return root;
         },
         nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string directory = c.before(dir.path());
        // Created after before(), which may open a store of its own, so its lines are not
        // captured.
        const LogCapture log;
        FileSettingsStore store(directory);
        c.after(directory);
        // Taken after the case has done its work and before the flush. Where no file existed, the
        // failed flush must not have made one.
        const bool existed = fs::exists(store.path());
        const std::string before = existed ? readFile(store.path()) : "";

        store.setString("a", "new");
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(log.mentions("flush of " + store.path()));
        EXPECT_EQ(fs::exists(store.path()), existed);
        if (existed) {
            EXPECT_EQ(readFile(store.path()), before);
        }
    }
}

// store_writer, running, with its stdout on a pipe.
class WriterProcess {
public:
    explicit WriterProcess(const std::string& directory) {
        int fds[2] = {-1, -1};
        // Both ends close by themselves when the writer is executed, and only the copy made on its
        // standard output stays open there.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::string program = QUARVEL_STORE_WRITER;
        std::string argument = directory;
        char* argv[] = {program.data(), argument.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        // The parent's own write end is closed next. While it stayed open the pipe would not reach
        // its end after the writer's death, and the draining loop in killAndCollect() would block
        // in read().
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~WriterProcess() {
        // The check matters: kill() with -1 would signal every process this one is allowed to
        // signal. A live pid is left here when a test returns early on a failed assertion, and it
        // is then killed and reaped.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }

    // Waits (a few seconds at most) until it has reported its first commit.
    bool waitForFirstCommit() {
        while (lastReported_ < 0) {
            pollfd ready = {out_, POLLIN, 0};
            // The time limit applies to each poll. A timeout, an error or the end of the pipe, as
            // when the writer has exited, gives false.
            if (::poll(&ready, 1, 10000) <= 0 || !readSome()) {
                return false;
            }
        }
        return true;
    }

    // Kills it and returns the wait status; every commit it reported is then in lastReported().
    int killAndCollect() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The process has been reaped and its number may be given to another, so the destructor
        // must not signal it.
        pid_ = -1;
        // Run after the wait, when the writer can add nothing more: what is left in the pipe is
        // read up to its end.
        while (readSome()) {
        }
        return status;
    }

    long lastReported() const { return lastReported_; }

private:
    bool readSome() {
        char buffer[4096];
        const ssize_t got = ::read(out_, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        pending_.append(buffer, static_cast<size_t>(got));
        // Only whole lines are taken as numbers, and the rest waits for the next read. If "41\n4"
        // arrives and then "2\n", the first read reports 41 and keeps "4", and the second
        // completes 42. A line cut off by the kill is left unread in pending_.
        for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            lastReported_ =
                std::max(lastReported_, std::strtol(pending_.substr(0, end).c_str(), nullptr, 10));
            pending_.erase(0, end + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    // Below zero means that nothing has been reported yet, which waitForFirstCommit() tests for.
    long lastReported_ = -1;
};

// A writer killed at any moment leaves a file that parses and holds either the last commit it reported or
// the one it was flushing when it died, and a backup that holds the commit before it.
TEST(FileSettingsStoreTest, KillsDuringFlushesLeaveTheLastOrTheNextCommit) {
    const TempDir dir;
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    // Carried from one kill to the next: the writers share the folder, and each one's last report
    // has to be past what the killed one before it left on disk.
    long stored = -1;
    int caughtMidFlush = 0;
    int caughtKeeping = 0;
    for (int kill = 0; kill < 200; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        WriterProcess writer(dir.path());
        ASSERT_TRUE(writer.waitForFirstCommit());
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        const int status = writer.killAndCollect();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself";
        const long reported = writer.lastReported();
        ASSERT_GT(reported, stored);

        const FileSettingsStore store(dir.path());
        ASSERT_TRUE(movedAside(dir.path()).empty());
        const std::string value = store.getString("counter", "");
        stored = storetest::counterOf(value);
        // With 41 as the last report, the file may hold 41, or 42 when the kill came after the new
        // file was in place and before its report was read from the writer. Less than 41 would
        // mean that a reported commit was lost.
        ASSERT_TRUE(stored == reported || stored == reported + 1)
            << stored << " after reporting " << reported;
        // The whole text is compared with what belongs to this counter, not just the number in it.
        ASSERT_EQ(value, storetest::counterValue(stored));
        ASSERT_EQ(store.getString(std::string("fixed\0key", 9), ""), std::string("a\r\nb\0c\r\n", 8));
        caughtMidFlush += stored == reported + 1 ? 1 : 0;
        // The backup is the generation before the current one, or the current one itself when the kill
        // came between keeping it and replacing the file; only the very first commit has none.
        const std::string backup = readFile(store.backupPath());
        std::map<std::string, std::string> kept;
        // A backup may be absent only while the stored counter is at most 1; if one exists even
        // then, it has to parse.
        if (stored > 1 || fs::exists(store.backupPath())) {
            ASSERT_EQ(FileSettingsStore::parse(reinterpret_cast<const unsigned char*>(backup.data()),
                                               backup.size(), kept),
                      nullptr);
            const long previous = storetest::counterOf(kept["counter"]);
            ASSERT_TRUE(previous == stored - 1 || previous == stored) << previous << " behind " << stored;
            caughtKeeping += previous == stored ? 1 : 0;
        }
    }
    // These counts are recorded, not asserted, because the timing of the kills decides them and
    // zero is no failure.
    RecordProperty("killed_between_flush_and_report", caughtMidFlush);
    RecordProperty("killed_between_backup_and_rename", caughtKeeping);
}

}  // namespace
