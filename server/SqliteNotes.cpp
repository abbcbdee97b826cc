// The SQLite back end's daily notes: added after the newest, read after an id, edited and removed.
#include "SqliteStore.h"

#include "StoreSupport.h"

namespace server {

// Removed notes stay in the table as rows with empty text, so the count leaves them out.
std::int64_t SqliteStore::countNotes() {
    // Declared before the statement, so that the statement is reset while its reader is still
    // locked.
    std::unique_lock<std::mutex> lock;
    Statement count(lockReader(lock), "SELECT count(*) FROM notes WHERE text <> ''");
    count.step();
    return count.integer(0);
}

// The new id is one past the highest row, removed notes included, so none is given out twice: with
// 11 and 12 taken and 12 removed, the next is 13. An empty table starts at kFirstNoteID.
int SqliteStore::addNote(const std::string& text, const std::int64_t now) {
    int id = 0;
    write([&](Connection& writer) {
        Statement insert(
            writer,
            "INSERT INTO notes (id, text, added) "
            "VALUES (max(?3, coalesce((SELECT max(id) FROM notes), 0) + 1), ?1, ?2) RETURNING id");
        insert.bind(1, text).bind(2, now).bind(3, std::int64_t{kFirstNoteID});
        try {
            insert.step();
        } catch (const StoreError&) {
            // After 99998 the insert tries 99999, which the table's CHECK on id refuses; other
            // failures pass on unchanged.
            if (sqlite3_extended_errcode(writer.db) == SQLITE_CONSTRAINT_CHECK) {
                throw StoreError("no note ids are left (the last one is " + std::to_string(kLastNoteID) +
                                 ")");
            }
            throw;
        }
        id = static_cast<int>(insert.integer(0));
        insert.finish();
    });
    return id;
}

std::vector<Note> SqliteStore::notesAfter(const int afterID, const int limit) {
    std::unique_lock<std::mutex> lock;
    Statement select(lockReader(lock),
                     "SELECT id, text FROM notes WHERE id > ?1 AND text <> '' ORDER BY id LIMIT ?2");
    select.bind(1, std::int64_t{afterID}).bind(2, std::int64_t{limit});
    std::vector<Note> notes;
    while (select.step()) {
        notes.push_back(Note{static_cast<int>(select.integer(0)), select.text(1)});
    }
    return notes;
}

bool SqliteStore::editNote(const int id, const std::string& text) {
    // Empty text marks a removed note, so an edit may not write it.
    if (text.empty()) {
        throw StoreError("a note's new text is empty (note remove takes a note away)");
    }
    bool changed = false;
    write([&](Connection& writer) {
        // A removed note matches no row here, so an edit cannot bring it back and returns false.
        Statement update(writer, "UPDATE notes SET text = ?2 WHERE id = ?1 AND text <> ''");
        update.bind(1, std::int64_t{id}).bind(2, text).finish();
        changed = sqlite3_changes(writer.db) > 0;
    });
    return changed;
}

bool SqliteStore::removeNote(const int id) {
    bool removed = false;
    write([&](Connection& writer) {
        // The row stays to keep its id taken; removing it again returns false.
        Statement update(writer, "UPDATE notes SET text = '' WHERE id = ?1 AND text <> ''");
        update.bind(1, std::int64_t{id}).finish();
        removed = sqlite3_changes(writer.db) > 0;
    });
    return removed;
}

}  // namespace server
