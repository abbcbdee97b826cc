// The daily notes, "note_db": ten built-in jokes and those the server sends, shown one a day in id order
// while the next id exists, then at random. The boot screen decides by the day a note was last shown.
#pragma once

#include <string>
#include <vector>

class PIMap;

class NoteDB {
public:
    NoteDB() = delete;

    static void loadRMS();
    static void oneSaveRMS();
    static void saveRMS();
    static int getCurrentID() { return currentID; }
    static int getDay() { return day; }
    static int getMaxID();
    // The largest id up to LAST_SERVER_ID, the one the server is asked to continue after: a higher id in
    // an older store is not one the server handed out.
    static int getMaxAcceptedID();
    static PIMap* getRmsData(int id);
    static PIMap* getRandomRmsData();
    // Today's note: the next in order, else a random one; remembers the day and saves.
    static std::string checkText();
    // Takes ownership of a note from the server ("id", "text"), prunes and saves.
    static void addOneData(PIMap* note);
    // Takes ownership of a reply's notes, adds them in order as addOneData does and saves once. A note
    // whose id the store already holds, or whose text the note screen cannot show, is deleted instead.
    // Returns how many were added.
    static int addData(const std::vector<PIMap*>& notes);
    // Back under MAX_NOTES, smallest id first (so ids above LAST_SERVER_ID go last), whatever the ids.
    static void clearRmsData();
    // Whether the note screen can show the text at all: no more characters than its lines can hold and
    // fewer line feeds than its lines.
    static bool canShow(const std::string& text);

    // Back to the launch state, for tests.
    static void reset();

    // The ten built-in notes have ids 1 to LAST_BUILT_IN_ID; the server's follow, up to LAST_SERVER_ID.
    static constexpr int LAST_BUILT_IN_ID = 10;
    static constexpr int LAST_SERVER_ID = 99998;
    // Adding a note prunes the list back below this many.
    static constexpr size_t MAX_NOTES = 20;
    // What the note screen shows: SHOWN_LINES lines on its card, each narrower than 480 units, in a font
    // whose narrowest letter is 5 units wide, so fewer than 96 characters a line with its line feed.
    static constexpr int SHOWN_LINES = 20;
    static constexpr int MAX_TEXT_CHARS = SHOWN_LINES * 96;
    // A character takes at most 4 bytes of UTF-8.
    static constexpr int MAX_TEXT_BYTES = 4 * MAX_TEXT_CHARS;

    static int currentID;
    static int day;
    // Owned.
    static std::vector<PIMap*> rmsList;
};
