#include "data/NoteDB.h"

#include <algorithm>

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/PIMap.h"
#include "data/RMSControl.h"
#include "data/RecordReader.h"
#include "data/SystemTime.h"
#include "data/Util.h"

namespace {

constexpr const char* kKey = "note_db";
// A stored note takes at least its id (4 bytes) and its text's length (2 bytes).
constexpr int kSmallestNote = 6;

// The notes a new player gets, shown on the first ten days. Plain ASCII: the wrapping builds its lines
// byte by byte from character codes, and the font's first range covers all of it.
const char* const kBuiltIn[] = {
    // 1
    "  Can you tell me what fish net is made, Ann?\n\n"
    "Easy, Miss. You take a lot of holes and tie them together with string.\n\n"
    "And where do you find so many holes?\n\n"
    "In my brother's socks, Miss. He always has plenty to spare.",
    // 2
    "Once a superintendent of schools was visiting a three-room school. In the first room the pupils sat "
    "in perfect silence. \"How do you do it?\" he asked.\n\n"
    "\"The quietest child goes home five minutes early,\" said the teacher.\n\n"
    "In the second room it was just as quiet. \"The same trick?\"\n\n"
    "\"No. The noisiest child stays five minutes late.\"\n\n"
    "In the third room nobody even blinked. \"And here?\"\n\n"
    "\"Oh, I only told them you were looking for a volunteer.\"",
    // 3
    "George comes from school on the first of September. He throws his bag in the corner.\n\n"
    "\"So,\" says his mother, \"did you learn a lot on your first day?\"\n\n"
    "\"Not nearly enough,\" George grumbles. \"They told me I have to come back tomorrow.\"",
    // 4
    "A fat man and a skinny man were arguing about who was the more polite.\n\n"
    "\"On the bus I always give up my seat to a lady,\" said the skinny man.\n\n"
    "\"Only one?\" laughed the fat man. \"When I stand up, three ladies can sit down.\"",
    // 5
    "The busis very crowded.Aman tries to get on, but the doors will not close behind him.\n\n"
    "\"Everybody breathe in!\" calls the driver. Everybody does, the doors shut, and off they go.\n\n"
    "At the next stop a little old lady, quite red in the face, taps the driver on the shoulder.\n\n"
    "\"Excuse me, young man. How much longer do we have to hold it?\"",
    // 6
    "One day, a father and his little son were going home. The boy was carrying both shopping bags and "
    "had not said a word for a long time.\n\n"
    "\"Dad,\" he said at last, \"when I grow up I want to be just like you.\"\n\n"
    "The father glowed with pride. \"Really, son? Why is that?\"\n\n"
    "\"So I can have a little boy who carries everything for me.\"",
    // 7
    "Teacher: Tom, why are you late for school every day?\n\n"
    "Tom: It's the sign on the corner, Miss.\n\n"
    "Teacher: What sign?\n\n"
    "Tom: The one that says \"School ahead - go slow\". I always do exactly what it says.",
    // 8
    "Went to the paper shop - but it had blown away.",
    // 9
    "Your Honor, I want to bring to your attention how unfair it is that I was fined for speeding this "
    "morning.\n\n"
    "The judge frowned. \"The officer says you were doing ninety in a fifty zone.\"\n\n"
    "\"I was, Your Honor. I was on my way here. Last month you fined me for being late.\"",
    // 10
    "A husband, proving to his wife that women talk more than men, showed her a study: women speak about "
    "twenty thousand words a day, men only seven thousand.\n\n"
    "His wife thought about it for a moment.\n\n"
    "\"That's because we have to say everything to you men three times.\"\n\n"
    "The husband looked up from his newspaper. \"What did you say?\"",
};

static_assert(sizeof kBuiltIn / sizeof kBuiltIn[0] == NoteDB::LAST_BUILT_IN_ID, "one id per built-in note");

PIMap* makeNote(const int id, const std::string& text) {
    auto* const note = new PIMap(id);
    note->put("id", id);
    note->put("text", text);
    return note;
}

void clearList() {
    for (PIMap* const note : NoteDB::rmsList) {
        delete note;
    }
    NoteDB::rmsList.clear();
}

void builtInNotes() {
    clearList();
    int id = 1;
    for (const char* const text : kBuiltIn) {
        NoteDB::rmsList.push_back(makeNote(id, text));
        ++id;
    }
}

}  // namespace

int NoteDB::currentID = 1;
int NoteDB::day = -1;
std::vector<PIMap*> NoteDB::rmsList;

void NoteDB::loadRMS() {
    if (!RMSControl::isHave(kKey)) {
        oneSaveRMS();
    }
    RecordReader record(kKey);
    InputStream& in = record.stream();
    // A header field the stored bytes do not hold whole keeps the value in memory.
    const int storedID = in.readInt();
    if (!in.isOverrun()) {
        currentID = storedID;
    }
    const int storedDay = in.readInt();
    if (!in.isOverrun()) {
        day = storedDay;
    }
    const int count = in.readInt();
    clearList();
    // The count comes from storage: it is trusted no further than the bytes go, and a negative one reads
    // as none. A note cut short is dropped; the next save writes the record whole again.
    for (int i = 0; i < count && in.available() >= kSmallestNote; ++i) {
        const int id = in.readInt();
        const std::string text = in.readUTF();
        if (in.isOverrun()) {
            break;
        }
        rmsList.push_back(makeNote(id, text));
    }
    // Text that is not base64 holds nothing at all: the player gets the built-in notes again.
    if (!record.isReadable()) {
        builtInNotes();
        currentID = 1;
        day = -1;
        return;
    }
    // An older game took any text and kept any number of notes with high ids; such a store is brought
    // within the bounds once, here, so that no later save has to write it.
    const size_t loaded = rmsList.size();
    const auto shown = std::stable_partition(rmsList.begin(), rmsList.end(), [](const PIMap* const note) {
        return canShow(note->getString("text"));
    });
    for (auto it = shown; it != rmsList.end(); ++it) {
        delete *it;
    }
    rmsList.erase(shown, rmsList.end());
    clearRmsData();
    if (rmsList.size() != loaded) {
        saveRMS();
    }
}

void NoteDB::oneSaveRMS() {
    builtInNotes();
    day = -1;
    saveRMS();
}

void NoteDB::saveRMS() {
    OutputStream out;
    out.writeInt(currentID);
    out.writeInt(day);
    out.writeInt(static_cast<int>(rmsList.size()));
    for (const PIMap* const note : rmsList) {
        out.writeInt(note->getInt("id"));
        out.writeUTF(note->getString("text"));
    }
    RMSControl::save(kKey, out);
}

int NoteDB::getMaxID() {
    int maxID = 0;
    for (const PIMap* const note : rmsList) {
        maxID = std::max(maxID, note->getInt("id"));
    }
    return maxID;
}

int NoteDB::getMaxAcceptedID() {
    int maxID = 0;
    for (const PIMap* const note : rmsList) {
        const int id = note->getInt("id");
        if (id <= LAST_SERVER_ID) {
            maxID = std::max(maxID, id);
        }
    }
    return maxID;
}

PIMap* NoteDB::getRmsData(const int id) {
    for (PIMap* const note : rmsList) {
        if (note->getInt("id") == id) {
            return note;
        }
    }
    return nullptr;
}

PIMap* NoteDB::getRandomRmsData() {
    const int index = Util::getRandom(static_cast<int>(rmsList.size()));
    if (index < 0 || index >= static_cast<int>(rmsList.size())) {
        return nullptr;
    }
    return rmsList[static_cast<size_t>(index)];
}

std::string NoteDB::checkText() {
    PIMap* note = getRmsData(currentID);
    if (note != nullptr) {
        ++currentID;
    } else {
        // currentID stays, so a note with that id that arrives later is shown in order again.
        note = getRandomRmsData();
    }
    day = SystemTime::curSystemYearDay();
    saveRMS();
    // Only a record damaged down to no notes at all leaves nothing to show.
    return note != nullptr ? note->getString("text") : std::string();
}

void NoteDB::addOneData(PIMap* const note) {
    addData({note});
}

int NoteDB::addData(const std::vector<PIMap*>& notes) {
    int added = 0;
    for (PIMap* const note : notes) {
        if (note == nullptr) {
            continue;
        }
        if (getRmsData(note->getInt("id")) != nullptr || !canShow(note->getString("text"))) {
            delete note;
            continue;
        }
        rmsList.push_back(note);
        clearRmsData();
        ++added;
    }
    // One flush for the whole reply: each save writes the whole record.
    if (added > 0) {
        saveRMS();
    }
    return added;
}

void NoteDB::clearRmsData() {
    // The smallest id goes first, so ids above LAST_SERVER_ID go only once no smaller one is left; but they
    // go, so that no choice of ids lets the list grow.
    while (rmsList.size() >= MAX_NOTES) {
        int smallest = rmsList.front()->getInt("id");
        for (const PIMap* const note : rmsList) {
            smallest = std::min(smallest, note->getInt("id"));
        }
        // The kept notes first, in their order; the dropped ones go after they have been moved out of it.
        const auto kept = std::stable_partition(
            rmsList.begin(), rmsList.end(),
            [smallest](const PIMap* const note) { return note->getInt("id") != smallest; });
        for (auto it = kept; it != rmsList.end(); ++it) {
            delete *it;
        }
        rmsList.erase(kept, rmsList.end());
    }
}

bool NoteDB::canShow(const std::string& text) {
    if (text.size() > static_cast<size_t>(MAX_TEXT_BYTES)) {
        return false;
    }
    int characters = 0;
    int lineFeeds = 0;
    for (const char c : text) {
        // In UTF-8 every byte but a continuation byte starts a character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++characters;
        }
        if (c == '\n') {
            ++lineFeeds;
        }
    }
    return characters <= MAX_TEXT_CHARS && lineFeeds < SHOWN_LINES;
}

void NoteDB::reset() {
    clearList();
    currentID = 1;
    day = -1;
}
