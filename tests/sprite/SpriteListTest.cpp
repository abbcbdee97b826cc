// The catalogue over a resource tree of the test's own: one read per name, the first count of a digit
// strip wins, each directory has its own cache, and a missing sprite is a sprite that shows nothing.
#include "sprite/SpriteList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/Language.h"
#include "data/OutputStream.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "graphics/OpdWriter.h"
#include "graphics/TextureGL.h"
#include "sprite/BoxCollide.h"
#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// The catalogue over a scratch resource root of the test's own.
class Catalogue : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.resources = root_.string();
        options.renderer = false;
        return options;
    }

    void SetUp() override {
        root_ = fs::path(QUARVEL_BINARY_DIR) / "catalogue-scratch";
        fs::remove_all(root_);
        fs::create_directories(root_ / "base");
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        Language::setLanguage("base");
        SpriteList::loadUI();
    }
    void TearDown() override {
        WorldTest::TearDown();
        fs::remove_all(root_);
    }

    // A plain image `width` wide and 4 high, so that a test can tell images apart by their width.
    void image(const std::string& name, int width) {
        const fs::path path = root_ / "base" / name;
        fs::create_directories(path.parent_path());
        const std::vector<unsigned char> rgba(static_cast<size_t>(width) * 4 * 4, 200);
        ASSERT_TRUE(OpdWriter::writeFile(path.string(), rgba.data(), width, 4));
    }

    // The smallest sprite file: one timeline item with the motion name `motion` and no frames.
    void sprite(const std::string& dir, const std::string& motion) {
        OutputStream out;
        out.writeInt(1);
        out.writeChar(1);
        out.writeInt(7);
        out.writeUTF(motion);
        out.writeInt(0);
        out.writeInt(0);
        std::vector<char> bytes(static_cast<size_t>(out.getSize()));
        out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
        const fs::path path = root_ / "base" / dir;
        fs::create_directories(path);
        FILE* file = std::fopen((path / "data.ofd").string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    fs::path root_;
};

std::vector<int> widths(const std::vector<TextureGL*>& textures) {
    std::vector<int> result;
    for (const TextureGL* t : textures) {
        result.push_back(t->getWidth());
    }
    return result;
}

TEST_F(Catalogue, EachNameIsReadOnceAndShared) {
    sprite("ui/button/close", "up");
    FSprite* close = SpriteList::getButtonSprite("close");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(close->getSpriteSoul(), nullptr);
    EXPECT_NE(close->getSpriteSoul()->getItem("up"), nullptr);
    // Gone from the disc, still in the catalogue: the second request reads nothing.
    fs::remove_all(root_ / "base/ui/button/close");
    EXPECT_EQ(SpriteList::getButtonSprite("close"), close);

    image("ui/pause/title.opd", 12);
    TextureGL* title = SpriteList::getPauseTexture("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getWidth(), 12);
    fs::remove(root_ / "base/ui/pause/title.opd");
    EXPECT_EQ(SpriteList::getPauseTexture("title"), title);

    sprite("sprite/bubble/3", "stand");
    FSpriteSoul* block = SpriteList::getBlockSprite(3);
    ASSERT_NE(block, nullptr);
    EXPECT_NE(block->getItem("stand"), nullptr);
    EXPECT_EQ(SpriteList::getBlockSprite(3), block);
}

TEST_F(Catalogue, TheFirstCountOfADigitStripWinsAndEachDirectoryHasItsOwn) {
    for (int i = 0; i < 17; ++i) {
        image("ui/menu/num1/" + std::to_string(i) + ".opd", i + 1);
        image("ui/over/num1/" + std::to_string(i) + ".opd", 40 + i);
    }
    std::vector<int> menuWidths;
    for (int i = 0; i < 17; ++i) {
        menuWidths.push_back(i + 1);
    }
    const std::vector<TextureGL*> first = SpriteList::getMenuTexList("num1", 17);
    EXPECT_EQ(widths(first), menuWidths) << "image i is the file i.opd";
    EXPECT_EQ(SpriteList::getMenuTexList("num1", 10), first);

    const std::vector<TextureGL*> over = SpriteList::getOverTexList("num1", 17);
    ASSERT_EQ(over.size(), 17u);
    EXPECT_EQ(over[0]->getWidth(), 40);
    EXPECT_NE(over[0], first[0]);

    EXPECT_TRUE(SpriteList::getLoadTexList("num1", 0).empty());
}

TEST_F(Catalogue, AMissingSpriteShowsNothingAndIsNeverHit) {
    FSprite* missing = SpriteList::getGameSprite("frame_line");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getSpriteSoul(), nullptr);
    missing->setMotion("s1");
    missing->nextFrame();
    missing->draw();
    BoxCollide probe(0, 0);
    EXPECT_EQ(missing->isCollision(&probe), 0);
    EXPECT_EQ(SpriteList::getBlockSprite(1001), nullptr);
    // A missing image is an empty texture: drawn, it covers nothing.
    TextureGL* text = SpriteList::getGameTexture("score_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getWidth(), 0);
}

}  // namespace
