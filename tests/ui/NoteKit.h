// Shared by the daily note tests: the game fixture with a fresh in-memory settings store, the game font in
// the catalogue and the renderer, a calendar date of the test's choosing, the note record read back from the
// store byte by byte, and launches of the game from the black first frame to the screen after the boot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/InputStream.h"
#include "data/NoteDB.h"
#include "data/OutputStream.h"
#include "data/PIMap.h"
#include "data/RMSControl.h"
#include "engine/Clock.h"
#include "engine/SettingsStore.h"
#include "game/GameKit.h"
#include "graphics/GraphicsGL.h"
#include "scene/PassageKit.h"
#include "scene/Scene.h"
#include "scene/Splash.h"
#include "sprite/SpriteList.h"
#include "ui/Note.h"

namespace notekit {

constexpr const char* kKey = "note_db";

// The openings of the ten built-in notes, in id order; note 8 is whole.
inline const std::vector<std::string>& openings() {
    static const std::vector<std::string> texts = {
        "  Can you tell me what fish net is made, Ann?",
        "Once a superintendent of schools was visiting a three-room school.",
        "George comes from school on the first of September.",
        "A fat man and a skinny man were arguing about who was the more polite.",
        "The busis very crowded.Aman tries to get on,",
        "One day, a father and his little son were going home.",
        "Teacher: Tom, why are you late for school every day?",
        "Went to the paper shop - but it had blown away.",
        "Your Honor, I want to bring to your attention how unfair it is",
        "A husband, proving to his wife that women talk more than men,",
    };
    return texts;
}

struct StoredNote {
    int id = 0;
    std::string text;
    bool operator==(const StoredNote& o) const { return id == o.id && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& out, const StoredNote& n) {
    return out << "{" << n.id << ", \"" << n.text.substr(0, 24) << "...\"}";
}

// "note_db" as the store holds it. `whole`: every field was there and no byte is left over.
struct Record {
    int currentID = 0;
    int day = 0;
    std::vector<StoredNote> notes;
    bool whole = false;
};

inline Record stored() {
    InputStream in;
    RMSControl::load(kKey, in);
    Record record;
    record.currentID = in.readInt();
    record.day = in.readInt();
    const int count = in.readInt();
    for (int i = 0; i < count && !in.isOverrun(); ++i) {
        StoredNote note;
        note.id = in.readInt();
        note.text = in.readUTF();
        record.notes.push_back(note);
    }
    record.whole = in.getSize() > 0 && !in.isOverrun() && in.available() == 0 && count >= 0;
    return record;
}

// The notes in memory, in list order.
inline std::vector<StoredNote> inMemory() {
    std::vector<StoredNote> notes;
    for (const PIMap* const note : NoteDB::rmsList) {
        notes.push_back({note->getInt("id"), note->getString("text")});
    }
    return notes;
}

inline PIMap* noteOf(const int id, const std::string& text) {
    auto* const note = new PIMap(id);
    note->put("id", id);
    note->put("text", text);
    return note;
}

// Stores exactly these bytes as the record.
inline void storeBytes(const std::vector<char>& bytes) {
    OutputStream out;
    out.writeBuf(bytes.data(), static_cast<int>(bytes.size()));
    RMSControl::save(kKey, out);
}

inline std::vector<char> bytesOf(const OutputStream& out) {
    std::vector<char> bytes(static_cast<size_t>(out.getSize()));
    out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

class NoteTest : public gamekit::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        store_ = std::make_unique<engine::MemorySettingsStore>();
        engine::SettingsStore::install(store_.get());
        loadFont();
    }

    void TearDown() override {
        // The glyph textures go while the GL context is still there.
        GraphicsGL::setFont(nullptr);
        engine::Clock::install(&backend().clock());
        GameTest::TearDown();
        engine::SettingsStore::install(nullptr);
        store_.reset();
        date_.reset();
    }

    // The game font, as the launch gives it to the renderer and the boot to the catalogue.
    static void loadFont() {
        SpriteList::loadFont();
        GraphicsGL::setFont(SpriteList::font1);
    }

    // The calendar stands at local noon of `date` (YYYY-MM-DD) from now on.
    void setDate(const char* const date) {
        int64_t seconds = 0;
        ASSERT_TRUE(engine::VirtualClock::parseLocalDate(date, seconds)) << date;
        auto clock = std::make_unique<engine::VirtualClock>(seconds);
        engine::Clock::install(clock.get());
        date_ = std::move(clock);
    }

    // A launch as far as the screen the boot opens: a fresh stack and catalogue, nothing of the note record
    // in memory, the black frame, the loading screen's 101 updates, then the panel until it has brought in
    // the next screen. Returns that screen's name ("Note" or "Menu").
    std::string launch() {
        GraphicsGL::setFont(nullptr);
        Scene::reset();
        SpriteList::reset();
        NoteDB::reset();
        Scene::setLayer(new Splash);
        frame();
        // The loading screen has loaded the catalogue's font in its init.
        GraphicsGL::setFont(SpriteList::font1);
        const passagekit::Stack shown = runToNextScreen();
        return shown.size() == 3 ? shown[1] : "nothing";
    }

    // Frames until the panel has added the screen after the boot; the stack then.
    passagekit::Stack runToNextScreen() {
        for (int i = 0; i < kLaunchCap; ++i) {
            frame();
            const passagekit::Stack now = stack();
            if (now.size() == 3 && now[0] == "MainLoad+" && now[2] == "AB") {
                return now;
            }
        }
        ADD_FAILURE() << "the boot opened no screen; the stack is " << ::testing::PrintToString(stack());
        return stack();
    }

    // Frames until the stack is `expected`.
    void runTo(const passagekit::Stack& expected) {
        for (int i = 0; i < kLaunchCap && stack() != expected; ++i) {
            frame();
        }
        ASSERT_EQ(stack(), expected);
    }

    // The stack as passagekit names it, with the note screen named too.
    static passagekit::Stack stack() {
        passagekit::Stack names = passagekit::stack();
        for (size_t i = 0; i < Scene::layerList.size(); ++i) {
            if (dynamic_cast<Note*>(Scene::layerList[i]) != nullptr) {
                names[i] = Scene::layerList[i]->isDead() ? "Note+" : "Note";
            }
        }
        return names;
    }

    // The built-in notes, as a first load stores them over whatever record there was.
    static void builtInNotes() {
        RMSControl::save(kKey, OutputStream());
        NoteDB::reset();
        NoteDB::loadRMS();
    }

    // The note screen alone on the stack, showing today's note, settled.
    Note* showNote() {
        auto* const note = new Note;
        Scene::setLayer(note);
        frame(2);
        return note;
    }

    std::unique_ptr<engine::MemorySettingsStore> store_;

private:
    // Far more frames than the boot and any passage take.
    static constexpr int kLaunchCap = 600;
    std::unique_ptr<engine::VirtualClock> date_;
};

}  // namespace notekit
