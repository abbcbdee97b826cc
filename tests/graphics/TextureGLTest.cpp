// Textures made from OPD and PNG files in a headless GL context, read back through a framebuffer that has
// the texture (an atlas page for a small image) as its colour attachment: their size, every texel, the
// border around an image in a page, and which paths load nothing.
#include "graphics/TextureGL.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PngDecoder.h"
#include "graphics/OpdWriter.h"
#include "graphics/TextureAtlas.h"
#include "support/TestData.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Images live in a scratch resource root of the test's own.
class Texture : public testworld::WorldTest {
protected:
    // Reads root_, so root_ must be assigned before the options are asked for; SetUp does that
    // before it hands over to WorldTest.
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.width = 16;
        options.height = 16;
        options.resources = root_.string();
        options.renderer = false;
        return options;
    }

    void SetUp() override {
        // Each test gets a directory named after itself, so files written by one test are not
        // found by another.
        root_ = fs::path(QUARVEL_BINARY_DIR) / "texture-scratch" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Whatever an interrupted run left behind goes first, or a path meant to be missing might
        // exist.
        fs::remove_all(root_);
        fs::create_directories(root_ / "base");
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        // The sink keeps a pointer to this fixture and appends to log_, so TearDown has to take it
        // away before the fixture is destroyed.
        engine::Log::setSink([this](const std::string&, const std::string& line) { log_ += line + "\n"; });
    }

    void TearDown() override {
        engine::Log::setSink(nullptr);
        WorldTest::TearDown();
        fs::remove_all(root_);
    }

    // The name is relative to root_. Only the root and its base directory exist, and a failed
    // write is not reported here, so a file in another directory would simply be absent.
    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(root_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The image's texels, top row first, as RGBA, with `border` texels around it: all of a texture of its
    // own, or its rectangle of an atlas page.
    static Bytes texels(TextureGL& texture, const int border = 0) {
        // A page's texture need not be square: each side from its own coordinates.
        const int wide =
            static_cast<int>(std::lround(texture.getWidth() / (texture.getU1() - texture.getU0())));
        // The coordinates span image side / texture side, so dividing the image side by that span
        // gives the texture side back: 5 texels over a span of 5/256 make 256, and a span of 1
        // gives the image's own side. Rounding absorbs the float error. The span must not be zero,
        // which is why the tests assert a texture name before they call this.
        const int tall =
            static_cast<int>(std::lround(texture.getHeight() / (texture.getV1() - texture.getV0())));
        // The origin moves out by the border and the size grows by twice as much, so the image
        // stays in the middle of what is read. A border other than 0 makes sense only for an image
        // inside a page; around a texture of its own there are no texels to read.
        const int x = static_cast<int>(std::lround(texture.getU0() * wide)) - border;
        const int y = static_cast<int>(std::lround(texture.getV0() * tall)) - border;
        const int w = texture.getWidth() + 2 * border;
        const int h = texture.getHeight() + 2 * border;
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.getTexture(), 0);
        Bytes pixels;
        // An incomplete framebuffer leaves the result empty, which then compares unequal to the
        // expected picture instead of passing on unread bytes.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            pixels.resize(static_cast<size_t>(w) * h * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // The framebuffer's row 0 is the texture's first row, the image's top row.
            glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        // Only the framebuffer is given up here; the attached texture still belongs to the
        // TextureGL.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    fs::path root_;
    // Every line logged since the test began or since the last clear(), each ended by a line
    // break.
    std::string log_;
};

// The seed is fixed, so every run sees the same bytes. With opaque false the alpha bytes are
// random too, and a loader that dropped or altered alpha would show.
Bytes randomPicture(const int width, const int height, const bool opaque) {
    std::mt19937 random(5);
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = opaque && i % 4 == 3 ? 255 : static_cast<unsigned char>(random());
    }
    return rgba;
}

// The decoded picture as RGBA, whether the file held alpha or not.
Bytes asRgba(const engine::Image& image) {
    // Steps by the file's own pixel size and always writes four bytes: an RGB pixel 1, 2, 3
    // becomes 1, 2, 3, 255.
    Bytes rgba;
    const size_t bpp = static_cast<size_t>(image.bytesPerPixel());
    for (size_t i = 0; i < image.pixels.size(); i += bpp) {
        rgba.insert(rgba.end(), &image.pixels[i], &image.pixels[i] + 3);
        rgba.push_back(image.hasAlpha ? image.pixels[i + 3] : 255);
    }
    return rgba;
}

}  // namespace

TEST_F(Texture, AnOpdImageBecomesATextureOfItsOwnSize) {
    const Bytes picture = randomPicture(300, 200, false);
    writeFile("base/photo.opd", OpdWriter::write(picture.data(), 300, 200));

    TextureGL texture("base/photo.opd");
    ASSERT_NE(texture.getTexture(), 0u) << log_;
    EXPECT_EQ(texture.getWidth(), 300);
    EXPECT_EQ(texture.getHeight(), 200);
    EXPECT_TRUE(texels(texture) == picture) << "the texels are not the picture, top row first";

    // One variable serves all four queries, since each overwrites it before it is compared.
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture.getTexture());
    for (const GLenum parameter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        EXPECT_EQ(value, GL_LINEAR);
    }
    for (const GLenum parameter : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    }
    // GL holds an error until it is asked for, so this also covers the calls made earlier, in
    // loading the image and in reading it back.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Texture, APngWithOrWithoutAlphaKeepsItsPixels) {
    struct Case {
        const char* suiteFile;
        bool hasAlpha;
    };
    for (const Case c : {Case{"basn6a08.png", true}, Case{"basn2c08.png", false}}) {
        SCOPED_TRACE(c.suiteFile);
        const fs::path source = testdata::pngSuiteFile(c.suiteFile);
        ASSERT_TRUE(testdata::present(source));
        engine::Image image;
        ASSERT_TRUE(engine::PngDecoder::decodeFile(source.string(), image));
        // Checks the premise of the case: if both files decoded alike, one of the two pixel
        // layouts would go untested.
        ASSERT_EQ(image.hasAlpha, c.hasAlpha);
        // The texture is loaded by a path relative to the resource root, so the suite's file has
        // to be copied in there.
        fs::copy_file(source, root_ / "base" / c.suiteFile);

        TextureGL texture((std::string("base/") + c.suiteFile).c_str());
        ASSERT_NE(texture.getTexture(), 0u) << log_;
        EXPECT_EQ(texture.getWidth(), image.width);
        EXPECT_EQ(texture.getHeight(), image.height);
        EXPECT_TRUE(texels(texture) == asRgba(image));
    }
}

TEST_F(Texture, PathsWithoutALoaderOrAPictureLoadNothing) {
    const Bytes picture = randomPicture(4, 4, true);
    // The two upper-case files hold valid pictures, so only their names can be the reason that
    // they load nothing.
    ASSERT_TRUE(engine::PngDecoder::writeRgba((root_ / "base/upper.PNG").string(), 4, 4, picture.data()));
    writeFile("base/upper.OPD", OpdWriter::write(picture.data(), 4, 4));
    writeFile("base/noise.opd", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    writeFile("base/noise.png", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    writeFile("base/typeless.opd", OpdWriter::fromFilteredRows(4, 4, 5, {}, Bytes(4 * 17, 0)));
    for (const char* path : {"base/upper.PNG", "base/upper.OPD", "base/missing.opd", "base/missing.png",
                             "base/noise.opd", "base/noise.png", "base/typeless.opd", "base/picture", ""}) {
        SCOPED_TRACE(path);
        // Cleared for each path, or a line logged for an earlier one would satisfy the check at
        // the end of the loop.
        log_.clear();
        TextureGL texture(path);
        EXPECT_EQ(texture.getTexture(), 0u);
        EXPECT_EQ(texture.getWidth(), 0);
        EXPECT_EQ(texture.getHeight(), 0);
        EXPECT_FALSE(log_.empty()) << "nothing said why";
    }
    log_.clear();
    TextureGL missing("base/missing.opd");
    // Looks for the full path under the resource root, not just the relative one passed in, so the
    // message has to say where the file was sought.
    EXPECT_NE(log_.find((root_ / "base/missing.opd").string()), std::string::npos) << log_;
}

TEST_F(Texture, DestroyingATextureDeletesItsGlTexture) {
    const Bytes picture = randomPicture(3, 5, true);
    writeFile("base/small.opd", OpdWriter::write(picture.data(), 3, 5));
    // Kept outside the block so that the name can still be queried once the texture object is
    // gone.
    GLuint name = 0;
    {
        // This is the only image the test loads, so no other image keeps its page alive: the GL
        // texture has to go with it.
        TextureGL texture("base/small.opd");
        name = texture.getTexture();
        ASSERT_NE(name, 0u);
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(Texture, ASmallImageLiesInAPageWithItsEdgeTexelsRepeatedAroundIt) {
    constexpr int kW = 5;
    constexpr int kH = 3;
    const Bytes picture = randomPicture(kW, kH, false);
    writeFile("base/small.opd", OpdWriter::write(picture.data(), kW, kH));
    TextureGL texture("base/small.opd");
    ASSERT_NE(texture.getTexture(), 0u) << log_;
    // A span below 1 means that the image covers only part of its GL texture. Without this,
    // reading the border below would reach outside the texture.
    EXPECT_LT(texture.getU1() - texture.getU0(), 1.0f) << "not in a page";

    const int b = TextureAtlas::kBorder;
    Bytes expected;
    for (int y = -b; y < kH + b; ++y) {
        for (int x = -b; x < kW + b; ++x) {
            // Clamping maps a border position to the nearest texel of the image: x = -1 takes
            // column 0 and x = 5 takes column 4. At x = -1, y = 3 that is row 2, column 0, so byte
            // (2 * 5 + 0) * 4 = 40. Corners therefore repeat the corner texel.
            const size_t from =
                (static_cast<size_t>(std::clamp(y, 0, kH - 1)) * kW + std::clamp(x, 0, kW - 1)) * 4;
            expected.insert(expected.end(), &picture[from], &picture[from] + 4);
        }
    }
    EXPECT_TRUE(texels(texture, b) == expected);
}

TEST_F(Texture, CreateTextureUploadsTightRowsOfAnyWidth) {
    // Three RGB pixels a row: 9 bytes, which a 4-byte unpack alignment would misread from the second row.
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // createTexture returns a bare GL name with no TextureGL to own it, so the test deletes it
    // itself.
    const GLuint name = TextureGL::createTexture(rgb.data(), 3, 2, false);
    ASSERT_NE(name, 0u);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    Bytes rgba(3 * 2 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The texture has no alpha channel, so GL reads alpha back as 255.
    EXPECT_EQ(rgba, (Bytes{1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
                           10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &name);

    // Each call has one bad argument, the missing pixels or the zero width, so each refusal is
    // tested on its own.
    EXPECT_EQ(TextureGL::createTexture(nullptr, 3, 2, true), 0u);
    EXPECT_EQ(TextureGL::createTexture(rgb.data(), 0, 2, true), 0u);
}

// Each picture drawn as rows of '#' (alpha 255) and '.' (alpha 254): the largest rectangle of opaque texels
// it holds, or an empty one.
TEST(OpaqueArea, IsTheLargestRectangleOfOpaqueTexels) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        TexelRect area;
    };
    // The areas are left, top, right, bottom, with right and bottom exclusive: {1, 1, 2, 2} is one
    // texel. With rounded corners, the 4 x 4 middle (16 texels) beats the two full rows (12).
    // Beside the hole, columns 2 and 3 over three rows (6) beat a full row (4).
    const Case cases[] = {
        {"every texel", {"###", "###"}, {0, 0, 3, 2}},
        {"none", {"...", "..."}, {0, 0, 0, 0}},
        {"one texel", {"...", ".#.", "..."}, {1, 1, 2, 2}},
        {"rounded corners", {".####.", "######", "######", ".####."}, {1, 0, 5, 4}},
        {"an L: the tall leg beats the short foot", {"#...", "#...", "#...", "#...", "###."}, {0, 0, 1, 5}},
        {"a gap splits the rows", {"##.###", "##.###"}, {3, 0, 6, 2}},
        {"a hole", {"####", "#.##", "####"}, {2, 0, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The width comes from the first row alone, so all rows of a case must be equally long.
        const int h = static_cast<int>(c.rows.size());
        const int w = static_cast<int>(c.rows[0].size());
        Bytes rgba;
        for (const std::string& row : c.rows) {
            for (const char texel : row) {
                // Alpha 254 is the nearest value to opaque, so a test for "nearly opaque" would
                // fail here. The colour is the same everywhere and cannot influence the result.
                rgba.insert(rgba.end(), {9, 9, 9, static_cast<unsigned char>(texel == '#' ? 255 : 254)});
            }
        }
        const TexelRect got = TextureGL::largestOpaqueArea(rgba.data(), w, h);
        // For a picture without opaque texels only emptiness is required, not particular
        // coordinates.
        if (c.area.empty()) {
            EXPECT_TRUE(got.empty());
        } else {
            EXPECT_EQ(got.left, c.area.left);
            EXPECT_EQ(got.top, c.area.top);
            EXPECT_EQ(got.right, c.area.right);
            EXPECT_EQ(got.bottom, c.area.bottom);
        }
    }
}
