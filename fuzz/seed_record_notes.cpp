// Seeds for fuzz_record_notes: note records as the game saves them, and damaged forms of them.
#include "RecordFuzz.h"
#include "SeedFolder.h"
#include "data/NoteDB.h"
#include "data/PIMap.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    recordfuzz::writeSeeds(seeds, {"note_db"},
                           {[] {
                                // reset runs before the save here and in the second seed, so that
                                // neither record depends on what the static members held before.
                                NoteDB::reset();
                                NoteDB::oneSaveRMS();
                            },
                            [] {
                                NoteDB::reset();
                                auto* const note = new PIMap(11);
                                // The id 11 goes in twice, as the constructor's argument and as
                                // the "id" field; keep the two equal.
                                note->put("id", 11);
                                note->put("text", "a note from the server");
                                NoteDB::rmsList.push_back(note);
                                NoteDB::currentID = 3;
                                NoteDB::day = 200;
                                // saveRMS takes no arguments, so the list, currentID and day must
                                // all be set before this call.
                                NoteDB::saveRMS();
                                NoteDB::reset();
                            }});
    return 0;
}
