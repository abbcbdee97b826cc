// The note record on a fresh settings store: the ten built-in notes of a first load, the choice of the day's
// note (in id order, then at random), pruning as server notes arrive, and damaged records — counts beyond the
// bytes, negative counts and every cut of a saved record — that load what is whole and save whole again.
#include "data/NoteDB.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/OutputStream.h"
#include "data/PIMap.h"
#include "data/RMSControl.h"
#include "data/RecordKit.h"
#include "data/SystemTime.h"
#include "ui/NoteKit.h"

namespace {

using notekit::inMemory;
using notekit::noteOf;
using notekit::Record;
using notekit::stored;
using notekit::StoredNote;

class NoteDBTest : public notekit::NoteTest {
protected:
    // A list of notes with these ids, "note <id>" for text, saved.
    static void storeNotes(const std::vector<int>& ids, const int currentID = 1) {
        NoteDB::reset();
        for (const int id : ids) {
            NoteDB::rmsList.push_back(noteOf(id, "note " + std::to_string(id)));
        }
        NoteDB::currentID = currentID;
        NoteDB::day = 7;
        NoteDB::saveRMS();
    }

    static std::vector<int> ids() {
        std::vector<int> found;
        for (const StoredNote& note : inMemory()) {
            found.push_back(note.id);
        }
        return found;
    }

    // What memory holds is what the store holds, as a whole record.
    static void expectSavedWhole() {
        const Record record = stored();
        EXPECT_TRUE(record.whole);
        EXPECT_EQ(record.currentID, NoteDB::getCurrentID());
        EXPECT_EQ(record.day, NoteDB::getDay());
        EXPECT_EQ(record.notes, inMemory());
    }
};

TEST_F(NoteDBTest, AFirstLoadStoresTheTenBuiltInNotesInIdOrder) {
    NoteDB::loadRMS();
    const Record record = stored();
    ASSERT_TRUE(record.whole);
    EXPECT_EQ(record.currentID, 1);
    EXPECT_EQ(record.day, -1);
    ASSERT_EQ(record.notes.size(), notekit::openings().size());
    for (size_t i = 0; i < record.notes.size(); ++i) {
        const StoredNote& note = record.notes[i];
        SCOPED_TRACE(note.id);
        EXPECT_EQ(note.id, static_cast<int>(i) + 1);
        EXPECT_EQ(note.text.rfind(notekit::openings()[i], 0), 0u) << note.text;
        // Paragraphs are parted by one empty line, never by a lone line feed or a run of them.
        for (size_t at = note.text.find('\n'); at != std::string::npos; at = note.text.find('\n', at + 2)) {
            EXPECT_TRUE(note.text.compare(at, 2, "\n\n") == 0 && note.text[at + 2] != '\n') << at;
        }
    }
    EXPECT_EQ(record.notes[7].text, notekit::openings()[7]);
    EXPECT_EQ(record.notes, inMemory());
    EXPECT_EQ(NoteDB::getMaxID(), 10);

    // A later load reads the record back rather than adding the defaults again.
    NoteDB::reset();
    NoteDB::loadRMS();
    EXPECT_EQ(inMemory(), record.notes);
}

TEST_F(NoteDBTest, NotesComeInIdOrderThenAtRandomUntilTheNextIdArrives) {
    setDate("2025-03-05");
    NoteDB::loadRMS();
    for (int id = 1; id <= 10; ++id) {
        EXPECT_EQ(NoteDB::checkText(), NoteDB::getRmsData(id)->getString("text"));
        EXPECT_EQ(NoteDB::getCurrentID(), id + 1);
    }
    EXPECT_EQ(NoteDB::getDay(), SystemTime::curSystemYearDay());
    expectSavedWhole();

    // With no note 11, every day shows one of the ten and the next id stays 11.
    std::set<std::string> builtIn;
    for (const StoredNote& note : inMemory()) {
        builtIn.insert(note.text);
    }
    std::set<std::string> shown;
    for (int day = 0; day < 40; ++day) {
        const std::string text = NoteDB::checkText();
        EXPECT_EQ(builtIn.count(text), 1u) << text;
        shown.insert(text);
    }
    EXPECT_EQ(NoteDB::getCurrentID(), 11);
    EXPECT_GT(shown.size(), 3u) << "the random choice is stuck";
    expectSavedWhole();

    // A server note with the awaited id resumes the order.
    NoteDB::addOneData(noteOf(11, "eleven"));
    EXPECT_EQ(NoteDB::checkText(), "eleven");
    EXPECT_EQ(NoteDB::getCurrentID(), 12);
    expectSavedWhole();
}

TEST_F(NoteDBTest, AddingANotePrunesTheSmallestIdOnceTheListReachesTwenty) {
    const auto range = [](const int from, const int to) {
        std::vector<int> list;
        for (int id = from; id <= to; ++id) {
            list.push_back(id);
        }
        return list;
    };
    struct Case {
        const char* what;
        std::vector<int> before;
        int added;
        std::vector<int> after;
    };
    std::vector<int> twice = range(1, 19);
    twice[5] = 1;
    std::vector<int> twiceAfter = range(2, 19);
    twiceAfter.erase(twiceAfter.begin() + 4);
    twiceAfter.push_back(40);
    std::vector<int> nineteenAfter = range(2, 19);
    nineteenAfter.push_back(20);
    std::vector<int> eighteenAfter = range(1, 18);
    eighteenAfter.push_back(30);
    std::vector<int> highAfter = range(100000, 100017);
    highAfter.push_back(100050);
    // Ids an older game took from a server, above any the server hands out, beside one of the server's.
    std::vector<int> mixed = range(99999, 100016);
    mixed.push_back(500);
    std::vector<int> mixedAfter = range(99999, 100016);
    mixedAfter.push_back(100050);
    const Case cases[] = {
        {"the 20th note drops the smallest id", range(1, 19), 20, nineteenAfter},
        {"a 19th note drops nothing", range(1, 18), 30, eighteenAfter},
        {"every note of the smallest id goes", twice, 40, twiceAfter},
        {"the new note itself can be the oldest", range(5, 23), 3, range(5, 23)},
        {"ids from 99999 up go too once no smaller is left", range(99999, 100017), 100050, highAfter},
        {"ids from 99999 up go after every smaller one", mixed, 100050, mixedAfter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeNotes(c.before);
        NoteDB::addOneData(noteOf(c.added, "added"));
        EXPECT_EQ(ids(), c.after);
        expectSavedWhole();
    }
}

// The note screen shows SHOWN_LINES lines of fewer than 96 characters each (NoteTest ties these to the card
// and the font): a text is taken only within that, counted in characters and line feeds, not in bytes.
TEST_F(NoteDBTest, ATextIsTakenOnlyWhenTheNoteScreenCanShowIt) {
    const auto times = [](const std::string& unit, const int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            text += unit;
        }
        return text;
    };
    const int most = NoteDB::MAX_TEXT_CHARS;
    struct Case {
        const char* what;
        std::string text;
        bool taken;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"the most letters", times("a", most), true},
        {"one letter more", times("a", most + 1), false},
        {"the most two-byte letters", times("\xC3\xA9", most), true},
        {"the most four-byte characters", times("\xF0\x9F\x98\x80", most), true},
        {"one four-byte character more", times("\xF0\x9F\x98\x80", most + 1), false},
        {"20 lines", times("a\n", NoteDB::SHOWN_LINES - 1) + "a", true},
        {"21 lines", times("a\n", NoteDB::SHOWN_LINES) + "a", false},
        {"continuation bytes past the most bytes", std::string(NoteDB::MAX_TEXT_BYTES + 1, '\x80'), false},
        {"the largest string", std::string(32767, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NoteDB::canShow(c.text), c.taken);
        storeNotes({1});
        NoteDB::addOneData(noteOf(11, c.text));
        EXPECT_EQ(ids(), c.taken ? (std::vector<int>{1, 11}) : (std::vector<int>{1}));
        expectSavedWhole();
    }
    NoteDB::reset();
    RMSControl::save(notekit::kKey, OutputStream());
    NoteDB::loadRMS();
    for (const StoredNote& note : inMemory()) {
        EXPECT_TRUE(NoteDB::canShow(note.text)) << "built-in note " << note.id;
    }
}

// An older game kept any text and every note from 99999 up: such a store is brought within the bounds at
// its first load and saved once; a store within them loads with no write.
TEST_F(NoteDBTest, AnOlderStoreBeyondTheBoundsIsBroughtWithinThemAtLoad) {
    recordkit::RecordingStore recording;
    engine::SettingsStore::install(&recording);
    OutputStream out;
    out.writeInt(11);
    out.writeInt(77);
    std::vector<StoredNote> notes;
    for (int id = 1; id <= 19; ++id) {
        notes.push_back({id, "note " + std::to_string(id)});
    }
    for (int k = 0; k < 60; ++k) {
        notes.push_back({99999 + k, std::string(32767, 'x')});
    }
    for (int k = 0; k < 5; ++k) {
        notes.push_back({2000000 + k, "high"});
    }
    out.writeInt(static_cast<int>(notes.size()));
    for (const StoredNote& note : notes) {
        out.writeInt(note.id);
        out.writeUTF(note.text);
    }
    notekit::storeBytes(notekit::bytesOf(out));
    recording.forget();
    NoteDB::reset();
    NoteDB::loadRMS();
    // The texts no screen shows go; of the 24 left, the five smallest ids.
    std::vector<int> kept;
    for (int id = 6; id <= 19; ++id) {
        kept.push_back(id);
    }
    for (int k = 0; k < 5; ++k) {
        kept.push_back(2000000 + k);
    }
    EXPECT_EQ(ids(), kept);
    EXPECT_EQ(NoteDB::getCurrentID(), 11);
    EXPECT_EQ(NoteDB::getDay(), 77);
    EXPECT_EQ(recording.written, (std::vector<std::string>{"note_db"}));
    expectSavedWhole();

    recording.forget();
    NoteDB::reset();
    NoteDB::loadRMS();
    EXPECT_EQ(ids(), kept);
    EXPECT_TRUE(recording.written.empty());
    engine::SettingsStore::install(store_.get());
}

TEST_F(NoteDBTest, DamagedCountsLoadOnlyTheNotesTheBytesHold) {
    struct Case {
        const char* what;
        int count;
        int notesWritten;
        std::vector<int> loaded;
    };
    const Case cases[] = {
        {"a count far beyond the bytes", 2000000000, 2, {1, 2}},
        {"a count one beyond the bytes", 3, 2, {1, 2}},
        {"a count short of the bytes", 1, 2, {1}},
        {"a negative count", -3, 2, {}},
        {"the most negative count", -2147483647 - 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputStream out;
        out.writeInt(4);
        out.writeInt(77);
        out.writeInt(c.count);
        for (int id = 1; id <= c.notesWritten; ++id) {
            out.writeInt(id);
            out.writeUTF("note " + std::to_string(id));
        }
        notekit::storeBytes(notekit::bytesOf(out));
        NoteDB::reset();
        NoteDB::loadRMS();
        EXPECT_EQ(ids(), c.loaded);
        EXPECT_EQ(NoteDB::getCurrentID(), 4);
        EXPECT_EQ(NoteDB::getDay(), 77);
        NoteDB::saveRMS();
        expectSavedWhole();
    }
}

TEST_F(NoteDBTest, EveryCutOfASavedRecordKeepsTheWholeNotesBeforeTheCut) {
    NoteDB::loadRMS();
    NoteDB::currentID = 4;
    NoteDB::day = 77;
    NoteDB::saveRMS();
    const std::vector<StoredNote> all = inMemory();
    OutputStream full;
    // Where each note ends in the record's bytes.
    std::vector<int> ends;
    full.writeInt(4);
    full.writeInt(77);
    full.writeInt(static_cast<int>(all.size()));
    for (const StoredNote& note : all) {
        full.writeInt(note.id);
        full.writeUTF(note.text);
        ends.push_back(full.getSize());
    }
    const std::vector<char> bytes = notekit::bytesOf(full);
    ASSERT_TRUE(stored().whole);
    ASSERT_EQ(stored().notes, all);

    // A cut at 0 leaves an empty record, which reads as missing: the defaults come back.
    for (int cut = 1; cut < static_cast<int>(bytes.size()); ++cut) {
        SCOPED_TRACE(cut);
        notekit::storeBytes(std::vector<char>(bytes.begin(), bytes.begin() + cut));
        NoteDB::reset();
        NoteDB::loadRMS();
        std::vector<StoredNote> kept;
        for (size_t i = 0; i < all.size() && ends[i] <= cut; ++i) {
            kept.push_back(all[i]);
        }
        ASSERT_EQ(inMemory(), kept);
        // Fields the bytes do not hold keep the launch values.
        ASSERT_EQ(NoteDB::getCurrentID(), cut >= 4 ? 4 : 1);
        ASSERT_EQ(NoteDB::getDay(), cut >= 8 ? 77 : -1);
        NoteDB::saveRMS();
        expectSavedWhole();
    }
}

TEST_F(NoteDBTest, ARecordWithNoNotesLeftShowsAnEmptyNoteAndStillRemembersTheDay) {
    OutputStream out;
    out.writeInt(3);
    out.writeInt(-1);
    out.writeInt(0);
    notekit::storeBytes(notekit::bytesOf(out));
    setDate("2025-07-01");
    NoteDB::loadRMS();
    EXPECT_EQ(NoteDB::getRandomRmsData(), nullptr);
    EXPECT_EQ(NoteDB::checkText(), "");
    EXPECT_EQ(NoteDB::getCurrentID(), 3);
    EXPECT_EQ(NoteDB::getDay(), SystemTime::curSystemYearDay());
    EXPECT_EQ(NoteDB::getMaxID(), 0);
    expectSavedWhole();
}

}  // namespace
