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
    static PIMap* getRmsData(int id);
    static PIMap* getRandomRmsData();
    // Today's note: the next in order, else a random one; remembers the day and saves.
    static std::string checkText();
    // Takes ownership of a note from the server ("id", "text"), prunes and saves.
    static void addOneData(PIMap* note);
    static void clearRmsData();

    // Back to the launch state, for tests.
    static void reset();

    static int currentID;
    static int day;
    // Owned.
    static std::vector<PIMap*> rmsList;
};
