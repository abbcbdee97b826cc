// The record store: each record lives as the base64 text of its bytes under its name in the engine's
// settings store. Used by the player records and the daily notes.
#pragma once

class InputStream;
class OutputStream;

class RMSControl {
public:
    // Replaces the stored record and flushes the store, so that every save is durable at once.
    static void save(const char* name, const OutputStream& data);
    // Appends the record's bytes to `into`; nothing for a record never saved.
    static void load(const char* name, InputStream& into);
    // False for a record never saved and for one saved empty.
    static bool isHave(const char* name);
};
