#include "net/CmdNote.h"

#include <string>
#include <vector>

#include "data/InputStream.h"
#include "data/NoteDB.h"
#include "data/OutputStream.h"
#include "data/PIMap.h"
#include "engine/Log.h"

namespace {

// An id and a string's length: a note cannot take fewer bytes.
constexpr int kSmallestNote = 4 + 2;

}  // namespace

CmdNote* CmdNote::instance = nullptr;

CmdNote* CmdNote::getInstance() {
    if (!instance) {
        instance = new CmdNote;
    }
    return instance;
}

void CmdNote::sendNote() {
    OutputStream body;
    body.writeInt(NoteDB::getMaxAcceptedID());
    send(ASK, body);
}

void CmdNote::recv(const int cmd, InputStream& payload) {
    if (cmd != NOTES) {
        return;
    }
    const int n = payload.readInt();
    std::vector<PIMap*> notes;
    int foreign = 0;
    // The count is the server's word; the bytes present are the limit, and no more are taken than the
    // store could keep.
    for (int i = 0; i < n && payload.available() >= kSmallestNote; ++i) {
        if (i == MAX_PER_REPLY) {
            engine::Log::write("CmdNote", "notes beyond %d in one reply ignored", MAX_PER_REPLY);
            break;
        }
        const int id = payload.readInt();
        const std::string text = payload.readUTF();
        if (payload.isOverrun()) {
            engine::Log::write("CmdNote", "note reply cut short");
            break;
        }
        // An id the server never hands out would be asked after from then on, and no note would follow it.
        if (id <= NoteDB::LAST_BUILT_IN_ID || id > NoteDB::LAST_SERVER_ID) {
            ++foreign;
            continue;
        }
        PIMap* const note = new PIMap;
        note->put("id", id);
        note->put("text", text);
        notes.push_back(note);
    }
    if (foreign > 0) {
        engine::Log::write("CmdNote", "%d notes under ids the server does not hand out, ignored", foreign);
    }
    const int offered = static_cast<int>(notes.size());
    const int added = NoteDB::addData(notes);
    if (added < offered) {
        engine::Log::write("CmdNote", "%d of %d notes already stored or too long to show, ignored",
                           offered - added, offered);
    }
}
