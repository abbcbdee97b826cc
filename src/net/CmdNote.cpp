#include "net/CmdNote.h"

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
    body.writeInt(NoteDB::getMaxID());
    send(ASK, body);
}

void CmdNote::recv(const int cmd, InputStream& payload) {
    if (cmd != NOTES) {
        return;
    }
    const int n = payload.readInt();
    // The count is the server's word; the bytes present are the limit, and each note saves the store, so
    // no more are taken than the store could keep.
    for (int i = 0; i < n && payload.available() >= kSmallestNote; ++i) {
        if (i == MAX_PER_REPLY) {
            engine::Log::write("CmdNote", "notes beyond %d in one reply ignored", MAX_PER_REPLY);
            return;
        }
        const int id = payload.readInt();
        const std::string text = payload.readUTF();
        if (payload.isOverrun()) {
            engine::Log::write("CmdNote", "note reply cut short");
            return;
        }
        PIMap* const note = new PIMap;
        note->put("id", id);
        note->put("text", text);
        NoteDB::addOneData(note);
    }
}
