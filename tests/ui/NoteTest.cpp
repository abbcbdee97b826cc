// The daily note screen over the game's real resources and font: the boot's daily decision over launches on
// chosen dates, the close button, the wrapping of texts, where the lines are drawn (pixels), that the font
// has a glyph for every character of the built-in notes, that every one of them fits the screen, that a
// note beyond ASCII with a word too long for a line still draws inside its card, and screenshots for a
// person to look at.
#include "ui/Note.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/InputStream.h"
#include "data/Language.h"
#include "data/NoteDB.h"
#include "data/PIMap.h"
#include "data/SystemTime.h"
#include "engine/Backend.h"
#include "graphics/FontGL.h"
#include "graphics/GraphicsGL.h"
#include "graphics/MatrixChar.h"
#include "graphics/TextureGL.h"
#include "graphics/WString.h"
#include "scene/PassageKit.h"
#include "scene/Scene.h"
#include "scene/Splash.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "support/Contrast.h"
#include "ui/NoteKit.h"

namespace {

using notekit::noteOf;
using notekit::Record;
using notekit::stored;
using passagekit::Stack;

constexpr int kX = gamekit::kWidth / 2;
constexpr int kY = gamekit::kHeight / 2;
constexpr int kCloseX = kX + 250;
constexpr int kCloseY = kY - 300;
// The wrapping width on the 640-wide designs.
constexpr int kLimit = gamekit::kWidth * 3 / 4;
// The most lines a note may take: the block then spans 480 units, from just under the frame's score bar
// down to well above the close button.
constexpr int kMostLines = NoteDB::SHOWN_LINES;

// Left, bottom inclusive; right, top exclusive, in pixels from the bottom-left corner.
struct Rect {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    bool empty() const { return right <= left; }
};

// The pixels of the screen, for finding what a draw inked on a white page.
class Page {
public:
    // A white page with only `note`'s own drawing on it: its lines and its close button, no frame.
    static Page of(Note* const note) {
        // Quads still pending from the last frame would land on the page.
        GraphicsGL::flush();
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        note->draw();
        GraphicsGL::flush();
        Page page;
        page.pixels_.resize(static_cast<size_t>(gamekit::kWidth) * gamekit::kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, gamekit::kWidth, gamekit::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, page.pixels_.data());
        return page;
    }

    // The smallest rectangle holding every inked pixel of rows bottom .. top - 1 that lies outside `skip`.
    Rect inked(const int bottom, const int top, const Rect& skip = {}) const {
        Rect box{gamekit::kWidth, gamekit::kHeight, 0, 0};
        for (int y = std::max(bottom, 0); y < std::min(top, gamekit::kHeight); ++y) {
            for (int x = 0; x < gamekit::kWidth; ++x) {
                const bool skipped = x >= skip.left && x < skip.right && y >= skip.bottom && y < skip.top;
                if (!skipped && isInk(x, y)) {
                    box.left = std::min(box.left, x);
                    box.bottom = std::min(box.bottom, y);
                    box.right = std::max(box.right, x + 1);
                    box.top = std::max(box.top, y + 1);
                }
            }
        }
        return box.right == 0 ? Rect{} : box;
    }
    Rect inked() const { return inked(0, gamekit::kHeight); }

    // Whether some side x side square of the page outside `skip` is ink throughout: the filled box a
    // character without a glyph used to draw as. Letters are strokes a few pixels wide and hold no such
    // square.
    bool hasSolidSquare(const int side, const Rect& skip) const {
        // For each pixel, how many inked pixels run up from it; a row of `side` columns that all run at
        // least `side` high ends a solid square.
        std::vector<int> run(gamekit::kWidth, 0);
        for (int y = 0; y < gamekit::kHeight; ++y) {
            int across = 0;
            for (int x = 0; x < gamekit::kWidth; ++x) {
                const bool skipped = x >= skip.left && x < skip.right && y >= skip.bottom && y < skip.top;
                run[x] = !skipped && isInk(x, y) ? run[x] + 1 : 0;
                across = run[x] >= side ? across + 1 : 0;
                if (across >= side) {
                    return true;
                }
            }
        }
        return false;
    }

    bool operator==(const Page& o) const { return pixels_ == o.pixels_; }

private:
    bool isInk(const int x, const int y) const {
        const unsigned char* const p = &pixels_[(static_cast<size_t>(y) * gamekit::kWidth + x) * 4];
        return p[0] < 250 || p[1] < 250 || p[2] < 250;
    }

    std::vector<unsigned char> pixels_;
};

class NoteScreen : public notekit::NoteTest {
protected:
    // Only this note in the record, next in order.
    static void onlyNote(const std::string& text) {
        NoteDB::reset();
        NoteDB::rmsList.push_back(noteOf(1, text));
        NoteDB::saveRMS();
    }

    static int widthOf(Note& note, const std::string& text) { return note.getWStringWidth(WString(text)); }

    // The centre of line k of n, as the screen places its lines.
    static int lineCentre(const int k, const int n) {
        return kY + 50 + n * Note::LINE_H / 2 - k * Note::LINE_H;
    }

    static Note* noteOnStack() {
        return Scene::layerList.size() > 1 ? dynamic_cast<Note*>(Scene::layerList[1]) : nullptr;
    }

    // Where the close button inks, found by drawing a note with no text.
    Rect closeButtonArea() {
        onlyNote("");
        Note* const blank = showNote();
        const Rect area = Page::of(blank).inked();
        Scene::reset();
        return area;
    }
};

TEST_F(NoteScreen, TheFirstLaunchStoresTheBuiltInNotesShowsNoteOneAndClosesToTheMenu) {
    setDate("2025-03-05");
    Scene::setLayer(new Splash);
    frame();
    GraphicsGL::setFont(SpriteList::font1);
    // The records are loaded from the loading screen's 21st update on, the note's on its 26th; the note is
    // not chosen yet.
    frame(26);
    const Record created = stored();
    EXPECT_TRUE(created.whole);
    EXPECT_EQ(created.currentID, 1);
    EXPECT_EQ(created.day, -1);
    ASSERT_EQ(created.notes.size(), 10u);

    const Stack next = runToNextScreen();
    EXPECT_EQ(next, (Stack{"MainLoad+", "Note", "AB"}));
    runTo({"Note"});
    Note* const note = dynamic_cast<Note*>(Scene::layerList.back());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getText(), created.notes[0].text);
    ASSERT_FALSE(note->getLines().empty());
    EXPECT_EQ(note->getLines().front().rfind("  Can you tell me", 0), 0u) << note->getLines().front();

    const Record after = stored();
    EXPECT_TRUE(after.whole);
    EXPECT_EQ(after.currentID, 2);
    EXPECT_EQ(after.day, SystemTime::curSystemYearDay());
    EXPECT_EQ(after.notes, created.notes);

    // A tap beside the close button does nothing; on it, the lamp lights and the panel leads to the menu.
    tap(kCloseX - 120, kCloseY);
    frame(20);
    EXPECT_EQ(stack(), (Stack{"Note"}));
    tap(kCloseX, kCloseY);
    EXPECT_EQ(SpriteList::getMenuSprite("led")->getMotion(), "on");
    EXPECT_EQ(stack(), (Stack{"Note+", "AB", "frozen"}));
    runTo({"Menu"});
    // Leaving the note changes nothing stored.
    EXPECT_EQ(stored().currentID, 2);
}

TEST_F(NoteScreen, TheBootComparesTheDayOfTheYearWithTheDayOfTheLastNote) {
    struct Launch {
        const char* date;
        const char* screen;
        // The note shown, 0 for none.
        int noteID;
    };
    // 2025 and 2026 are not leap years: 6 March is day 64 of both.
    const Launch launches[] = {
        {"2025-03-05", "Note", 1}, {"2025-03-05", "Menu", 0}, {"2025-03-06", "Note", 2},
        {"2026-03-06", "Menu", 0}, {"2026-03-07", "Note", 3}, {"2026-03-07", "Menu", 0},
    };
    int nextID = 1;
    for (const Launch& l : launches) {
        SCOPED_TRACE(std::string(l.date) + " " + l.screen);
        setDate(l.date);
        ASSERT_EQ(launch(), l.screen);
        if (l.noteID != 0) {
            Note* const note = noteOnStack();
            ASSERT_NE(note, nullptr);
            ASSERT_NE(NoteDB::getRmsData(l.noteID), nullptr);
            EXPECT_EQ(note->getText(), NoteDB::getRmsData(l.noteID)->getString("text"));
            nextID = l.noteID + 1;
        }
        const Record record = stored();
        EXPECT_TRUE(record.whole);
        EXPECT_EQ(record.currentID, nextID);
        EXPECT_EQ(record.day, SystemTime::curSystemYearDay());
    }
}

TEST_F(NoteScreen, PastTheLastNoteInOrderEachDayShowsOneOfTheBuiltInNotesAtRandom) {
    builtInNotes();
    std::set<std::string> builtIn;
    for (const PIMap* const note : NoteDB::rmsList) {
        builtIn.insert(note->getString("text"));
    }
    NoteDB::currentID = 11;
    NoteDB::day = 10;
    NoteDB::saveRMS();
    for (const char* const date : {"2025-05-01", "2025-05-02"}) {
        SCOPED_TRACE(date);
        setDate(date);
        ASSERT_EQ(launch(), "Note");
        Note* const note = noteOnStack();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(builtIn.count(note->getText()), 1u) << note->getText();
        EXPECT_EQ(stored().currentID, 11);
        EXPECT_EQ(stored().day, SystemTime::curSystemYearDay());
    }
}

TEST_F(NoteScreen, WrapsAtTheLimitByWordsSpacesAndLineFeeds) {
    Note note;
    const int pair = widthOf(note, "aaa bbb");
    const int wide = widthOf(note, "WWWWWWWWWW");
    struct Case {
        const char* what;
        const char* text;
        int limit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"paragraphs are parted by an empty line", "one\n\ntwo", kLimit, {"one", "", "two"}},
        {"a space crossing the limit starts the new line", "aaa bbb a", pair + 1, {"aaa bbb", " a"}},
        {"a word reaching the limit exactly starts the new line", "aaa bbb a", pair, {"aaa ", "bbb a"}},
        {"a word wider than a line starts one and is broken to fit",
         "ab WWWWWWWWWW cd",
         wide - 1,
         {"ab ", "WWWWWWWWW", "W cd"}},
        {"with no empty line when it comes first", "WWWWWWWWWW ab", wide - 1, {"WWWWWWWWW", "W ab"}},
        {"over as many lines as it takes", "WWWWWWWWWW", wide / 3, {"WWW", "WWW", "WWW", "W"}},
        {"a line feed on a full line adds no empty line", "aaa bbb\nccc", pair + 1, {"aaa bbb", "ccc"}},
        {"leading spaces stay", "  Can you", kLimit, {"  Can you"}},
        {"an empty text is one empty line", "", kLimit, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(note.frameString(c.limit, c.text), c.lines);
    }
    EXPECT_GT(wide, pair) << "the cases need a word wider than the pair of words";
}

TEST_F(NoteScreen, DrawsEachLineCentredOnTheScreenWithTheBlockAboutFiftyAboveTheCentre) {
    const Rect button = closeButtonArea();
    ASSERT_FALSE(button.empty());

    onlyNote("WWWW\n\nii\n\nHHHHHHHH");
    Note* const note = showNote();
    const std::vector<std::string> lines = note->getLines();
    ASSERT_EQ(lines, (std::vector<std::string>{"WWWW", "", "ii", "", "HHHHHHHH"}));
    const int n = static_cast<int>(lines.size());
    const Page page = Page::of(note);

    // Every line inks only its own band of LINE_H units about its centre, centred across the screen.
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(lines[k]);
        const int centre = lineCentre(k, n);
        const Rect ink = page.inked(centre - Note::LINE_H / 2, centre + Note::LINE_H / 2, button);
        if (lines[k].empty()) {
            EXPECT_TRUE(ink.empty());
            continue;
        }
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR((ink.left + ink.right) / 2.0, kX, 2.0);
        EXPECT_NEAR(ink.right - ink.left, widthOf(*note, lines[k]), 3.0);
    }
    const Rect all = page.inked(0, gamekit::kHeight, button);
    EXPECT_GE(all.bottom, lineCentre(n - 1, n) - Note::LINE_H / 2);
    EXPECT_LE(all.top, lineCentre(0, n) + Note::LINE_H / 2);
    // The formula puts the block's middle half a line above y + 50.
    EXPECT_NEAR((all.bottom + all.top) / 2.0, kY + 50 + Note::LINE_H / 2, 6.0);
}

// A note from the server may hold any UTF-8. Accented letters draw as their own glyphs, a character the font
// lacks as the font's replacement glyph (never a filled box), and a word too long for a line is broken to
// fit: every line inside the card, and nothing of the text lost.
TEST_F(NoteScreen, LettersBeyondAsciiUnknownCharactersAndAFiftyLetterWordAllDrawInsideTheCard) {
    const Rect button = closeButtonArea();
    ASSERT_FALSE(button.empty());
    TextureGL* const card = SpriteList::getMenuTexture("note_card");
    ASSERT_NE(card, nullptr);
    // The card's centre, as the screen places it.
    const int cardY = kY + 50 + Note::LINE_H / 2;
    const Rect inside{kX - card->getWidth() / 2, cardY - card->getHeight() / 2, kX + card->getWidth() / 2,
                      cardY + card->getHeight() / 2};

    std::string word;
    for (int i = 0; i < 50; ++i) {
        word += static_cast<char>('a' + i % 26);
    }
    const std::string accented = "Crème brûlée à Łódź: żółć, Ærøskøbing, naïve façade, Œuvre, ŠĐČĆŽ, ğış.";
    const std::string unknown = "中 \xF0\x9F\x98\x80";
    const std::string text = accented + "\n" + unknown + "\n" + word + " end.";
    Note measure;
    ASSERT_GT(widthOf(measure, word), kLimit) << "the word must not fit a line";

    onlyNote(text);
    Note* const note = showNote();
    const std::vector<std::string>& lines = note->getLines();
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LT(widthOf(*note, line), kLimit) << line;
        joined += line;
    }
    std::string flat = text;
    flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
    EXPECT_EQ(joined, flat) << "the lines are the text's own bytes, cut between characters";
    EXPECT_GE(lines.size(), 5u) << ::testing::PrintToString(lines);

    // Every letter of the accented line has a glyph of its own.
    const WString codes(accented);
    for (int i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(SpriteList::font1->checkMatrixChar(codes.charAt(i))->getUTFID(), codes.charAt(i))
            << "no glyph for character " << i << " of \"" << accented << "\"";
    }

    const Page page = Page::of(note);
    const Rect ink = page.inked(0, gamekit::kHeight, button);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, inside.left) << "the text runs past the card's left edge";
    EXPECT_LE(ink.right, inside.right) << "the text runs past the card's right edge";
    EXPECT_GE(ink.bottom, inside.bottom);
    EXPECT_LE(ink.top, inside.top);
    EXPECT_FALSE(page.hasSolidSquare(8, button)) << "a character drew as a filled box";
    // For a person to look at.
    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    Scene::draw();
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(shots + "/note-utf8.png", gamekit::kWidth, gamekit::kHeight));
    Scene::reset();

    // Each accented letter alone draws something else than its plain letter, and no box.
    struct Pair {
        const char* accented;
        const char* plain;
    };
    for (const Pair p : {Pair{"é", "e"}, Pair{"Å", "A"}, Pair{"ł", "l"}, Pair{"ż", "z"}, Pair{"Ő", "O"},
                         Pair{"ş", "s"}, Pair{"ÿ", "y"}}) {
        SCOPED_TRACE(p.accented);
        onlyNote(p.accented);
        const Page shown = Page::of(showNote());
        Scene::reset();
        onlyNote(p.plain);
        const Page plain = Page::of(showNote());
        Scene::reset();
        EXPECT_FALSE(shown.inked(0, gamekit::kHeight, button).empty());
        EXPECT_FALSE(shown == plain);
        EXPECT_FALSE(shown.hasSolidSquare(8, button));
    }

    // A character the font lacks draws exactly as the replacement character itself.
    onlyNote("\xEF\xBF\xBD");
    const Page replacement = Page::of(showNote());
    Scene::reset();
    EXPECT_FALSE(replacement.inked(0, gamekit::kHeight, button).empty());
    EXPECT_FALSE(replacement.hasSolidSquare(8, button));
    for (const char* const lacking : {"中", "\xF0\x9F\x98\x80", "\xD0\x96"}) {
        SCOPED_TRACE(lacking);
        onlyNote(lacking);
        EXPECT_TRUE(Page::of(showNote()) == replacement);
        Scene::reset();
    }
}

TEST_F(NoteScreen, TheFontHasAGlyphForEveryCharacterOfTheBuiltInNotes) {
    builtInNotes();
    ASSERT_NE(SpriteList::font1, nullptr);
    ASSERT_GT(SpriteList::font1->getGlyphCount(), 0);
    Note note;
    for (const PIMap* const stored : NoteDB::rmsList) {
        const std::string text = stored->getString("text");
        SCOPED_TRACE(stored->getInt("id"));
        const WString codes(text);
        for (int i = 0; i < codes.size(); ++i) {
            const int code = codes.charAt(i);
            if (code == '\n') {
                continue;
            }
            // A code the font lacks gets the replacement mark or the stand-in square, neither with its id.
            EXPECT_EQ(SpriteList::font1->checkMatrixChar(code)->getUTFID(), code)
                << "no glyph for code " << code << " ('" << static_cast<char>(code) << "')";
        }
        // Wrapping loses nothing: the lines hold every character but the line feeds.
        std::string joined;
        for (const std::string& line : note.frameString(kLimit, text)) {
            joined += line;
        }
        std::string flat = text;
        flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
        EXPECT_EQ(joined, flat);
    }
}

TEST_F(NoteScreen, EveryBuiltInNoteFitsBetweenTheTopOfTheScreenAndTheCloseButton) {
    const Rect button = closeButtonArea();
    ASSERT_FALSE(button.empty());
    builtInNotes();
    std::vector<std::string> texts;
    for (const PIMap* const note : NoteDB::rmsList) {
        texts.push_back(note->getString("text"));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i + 1));
        onlyNote(texts[i]);
        Note* const note = showNote();
        const std::vector<std::string>& lines = note->getLines();
        const int n = static_cast<int>(lines.size());
        EXPECT_LE(n, kMostLines);
        for (const std::string& line : lines) {
            EXPECT_LT(widthOf(*note, line), kLimit) << line;
        }
        const Rect ink = Page::of(note).inked(0, gamekit::kHeight, button);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.left, (gamekit::kWidth - kLimit) / 2 - 2);
        EXPECT_LE(ink.right, (gamekit::kWidth + kLimit) / 2 + 2);
        EXPECT_LE(ink.top, lineCentre(0, kMostLines) + Note::LINE_H / 2);
        EXPECT_GT(ink.bottom, button.top) << "the text runs into the close button";
        Scene::reset();
    }
}

// The note store takes a text only when it has at most SHOWN_LINES lines and MAX_TEXT_CHARS characters. That
// holds only while no glyph of the font that shows is narrower than a line's share of those characters; then
// the densest text the bound takes fits the card and the screen, and a line more, or a letter more on each
// line, does not fit and is refused.
TEST_F(NoteScreen, TheLongestTextTheStoreTakesIsTheLongestTheScreenCanShow) {
    const int share = NoteDB::MAX_TEXT_CHARS / NoteDB::SHOWN_LINES;
    // Every glyph of the font file by its UTF id: its width as the note measures it.
    InputStream file;
    file.open(Language::RES("1000.omfd"));
    file.readInt();
    file.readChar();
    file.readChar();
    const int count = file.readInt();
    int narrowest = kLimit;
    int narrowestCode = 0;
    int glyphs = 0;
    for (int i = 0; i < count && file.available() > 0; ++i) {
        const int code = file.readInt();
        file.readShort();
        const std::unique_ptr<char[]> bitmap(file.readBuf(std::max(file.readShort(), 0)));
        const std::vector<unsigned char> pixels = SpriteList::font1->checkMatrixChar(code)->getPixelData();
        // A glyph without ink (the no-break space) shows nothing, so a note of them shows nothing either.
        const bool inks =
            std::any_of(pixels.begin(), pixels.end(), [](const unsigned char p) { return p != 0; });
        if (inks || code == ' ') {
            ++glyphs;
            const int width = SpriteList::font1->getCharW(code);
            if (width < narrowest) {
                narrowest = width;
                narrowestCode = code;
            }
        }
    }
    ASSERT_GT(glyphs, 90);
    EXPECT_GE(narrowest * share, kLimit) << "glyph " << narrowestCode << " is only " << narrowest << " wide";

    // The densest note: every line as many of the narrowest letter as stay under the limit.
    Note probe;
    const int letter = 'i';
    ASSERT_EQ(probe.getWStringWidth(WString("i")), narrowest);
    const auto text = [](const int lines, const int letters) {
        std::string made;
        for (int k = 0; k < lines; ++k) {
            made +=
                (k > 0 ? "\n" : "") + std::string(static_cast<size_t>(letters), static_cast<char>(letter));
        }
        return made;
    };
    const int fit = (kLimit - 1) / narrowest;
    const std::string densest = text(kMostLines, fit);
    EXPECT_TRUE(NoteDB::canShow(densest));
    const Rect button = closeButtonArea();
    onlyNote(densest);
    Note* const note = showNote();
    ASSERT_EQ(static_cast<int>(note->getLines().size()), kMostLines);
    for (const std::string& line : note->getLines()) {
        EXPECT_LT(widthOf(*note, line), kLimit);
    }
    const Rect ink = Page::of(note).inked(0, gamekit::kHeight, button);
    EXPECT_GE(ink.left, (gamekit::kWidth - kLimit) / 2 - 2);
    EXPECT_LE(ink.right, (gamekit::kWidth + kLimit) / 2 + 2);
    EXPECT_LE(ink.top, lineCentre(0, kMostLines) + Note::LINE_H / 2);
    EXPECT_GT(ink.bottom, button.top);
    Scene::reset();

    for (const std::string& over : {text(kMostLines + 1, fit), text(kMostLines, fit + 1)}) {
        SCOPED_TRACE(over.size());
        const std::vector<std::string> lines = probe.frameString(kLimit, over);
        const bool fits = static_cast<int>(lines.size()) <= kMostLines &&
                          std::all_of(lines.begin(), lines.end(),
                                      [&](const std::string& line) { return widthOf(probe, line) < kLimit; });
        EXPECT_FALSE(fits);
        EXPECT_FALSE(NoteDB::canShow(over));
    }
}

// Every built-in note, long or short, reads on the screen as drawn: its darkest ink against what lies around
// the text. Rows from above the close button to below the score bar hold only the text and its card.
TEST_F(NoteScreen, EveryBuiltInNoteReadsAtAContrastOfAtLeastFourAndAHalf) {
    builtInNotes();
    std::vector<std::string> texts;
    for (const PIMap* const note : NoteDB::rmsList) {
        texts.push_back(note->getString("text"));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i + 1));
        onlyNote(texts[i]);
        Note* const note = showNote();
        const contrast::Measure measure = contrast::ofLayer(note, gamekit::kWidth, kY - 240, kY + 340);
        EXPECT_GT(measure.textPixels, 500u);
        EXPECT_GE(measure.ratio, 4.5);
        RecordProperty("contrast_note_" + std::to_string(i + 1), std::to_string(measure.ratio));
        Scene::reset();
    }
}

TEST_F(NoteScreen, ScreenshotOfNoteOne) {
    builtInNotes();
    Note* const note = showNote();
    ASSERT_EQ(note->getText(), NoteDB::getRmsData(1)->getString("text"));
    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    Scene::draw();
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(shots + "/note-1.png", gamekit::kWidth, gamekit::kHeight));
}

}  // namespace
