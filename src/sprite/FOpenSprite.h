// Reads a sprite directory ("data.ofd" and the OPD images it names) into one FSpriteSoul. Used by the
// resource catalogue and the screens that load a sprite of their own; the fuzz target reads from memory.
#pragma once

#include <string>
#include <vector>

class FFrame;
class FItem;
class FObject;
class FSpriteSoul;
class InputStream;

class FOpenSprite {
public:
    // `dir` ends with "/"; the file read is dir + "data.ofd". A new soul for the caller, or null (and a
    // log line naming the directory) when the file is missing or malformed: nothing is kept of it then.
    static FSpriteSoul* load(const char* dir);
    // The same from bytes already in memory. Without `loadImages` the image cells get no texture, so no
    // GL call is made (the fuzz target).
    static FSpriteSoul* read(InputStream& in, const std::string& dir, bool loadImages = true);

    // A placement tree deeper than this, or a draw of more placements than this, is refused: files of
    // the game stay far below, and a hostile file must not make drawing run for ever or overflow the
    // stack. A placement tree that reaches its own item is refused too.
    static constexpr int MAX_DEPTH = 32;
    static constexpr int MAX_PLACEMENTS = 1 << 14;
    // Polygon corners further out than this (or not finite) are refused: the polygon test works in ints.
    static constexpr float MAX_COORDINATE = 10000.0f;

    // The reader's working state, emptied after every read: not re-entrant, GL thread only.
    static std::string path1;
    static std::vector<FItem*> itemList;
    static std::vector<FObject*> recoverList;

private:
    // Each returns an empty string, or what was wrong.
    static std::string readItems(InputStream& in);
    static std::string readTimelines(InputStream& in);
    static std::string readFrame(InputStream& in, std::vector<FFrame*>& frames);
    static std::string readImages(InputStream& in, bool loadImages);
    static std::string checkPlacements();
    static FItem* findItem(int id);
    // Deletes everything made so far and empties the lists.
    static void discard();
};
