// The note record "note_db" from hostile bytes or text: a claimed count costs no more than the bytes hold,
// and saved and loaded again the notes read the same.
#include "RecordFuzz.h"
#include "data/NoteDB.h"
#include "data/PIMap.h"

namespace {

std::vector<std::pair<int, std::string>> notes() {
    std::vector<std::pair<int, std::string>> all;
    for (const PIMap* const note : NoteDB::rmsList) {
        all.emplace_back(note->getInt("id"), note->getString("text"));
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recordfuzz::Store store;
    NoteDB::reset();
    store.put({"note_db"}, data, size);
    NoteDB::loadRMS();
    const auto loaded = notes();
    const int id = NoteDB::getCurrentID();
    const int day = NoteDB::getDay();
    // Every note takes at least six bytes of the record; the built-in ten come only with text that is not
    // base64 or a record never saved.
    recordfuzz::check(loaded.size() <= 10 || loaded.size() <= size / 6);
    NoteDB::saveRMS();
    NoteDB::loadRMS();
    recordfuzz::check(notes() == loaded && NoteDB::getCurrentID() == id && NoteDB::getDay() == day);
    NoteDB::reset();
    return 0;
}
