#include "graphics/TextureAtlas.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/GLView.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureChanges.h"

struct AtlasPage {
    // One row of cells, filled from the left; its height is that of its first cell.
    struct Shelf {
        int y = 0;
        int height = 0;
        int nextX = 0;
    };
    struct Cell {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    unsigned int texture = 0;
    int side = 0;
    int users = 0;
    // The GL context the page was made in; once another has taken over, the page only waits for its
    // images to go.
    unsigned int context = 0;
    std::vector<Shelf> shelves;
    int nextShelfY = 0;
    // Cells given back, reused whole by any image that fits in one.
    std::vector<Cell> freed;
    // The page's white texel with its border: where it lies, and its centre.
    int whiteX = 0;
    int whiteY = 0;
    float whiteU = 0.0f;
    float whiteV = 0.0f;

    // A cell of w x h texels, or false when the page has no room for it; `reused` says it held an image
    // before.
    bool place(const int w, const int h, Cell& cell, bool& reused) {
        const auto given =
            std::find_if(freed.begin(), freed.end(), [w, h](const Cell& c) { return c.w >= w && c.h >= h; });
        reused = given != freed.end();
        if (reused) {
            cell = *given;
            freed.erase(given);
            return true;
        }
        // Of the shelves that take the cell, the least tall wastes the least height.
        Shelf* best = nullptr;
        for (Shelf& shelf : shelves) {
            if (shelf.height >= h && shelf.nextX + w <= side && (!best || shelf.height < best->height)) {
                best = &shelf;
            }
        }
        if (!best && nextShelfY + h <= side && w <= side) {
            shelves.push_back(Shelf{nextShelfY, h, 0});
            nextShelfY += h;
            best = &shelves.back();
        }
        if (!best) {
            return false;
        }
        cell = Cell{best->nextX, best->y, w, h};
        best->nextX += w;
        return true;
    }
};

namespace {

std::vector<std::unique_ptr<AtlasPage>>& pages() {
    static std::vector<std::unique_ptr<AtlasPage>> all;
    return all;
}

unsigned int currentContext() {
    return engine::GLView::generation();
}

// The white texel and its border take the page's first cell.
constexpr int kWhiteSide = 1 + 2 * TextureAtlas::kBorder;

// The GL's largest texture side, as the current context last said: a lost context says nothing, and the
// pages made while it is lost must have the size the context given back will make them in.
int largestSide() {
    static unsigned int askedIn = 0;
    static int side = 0;
    if (!GraphicsGL::isContextLost()) {
        GLint maxSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        askedIn = currentContext();
        side = static_cast<int>(maxSide);
    }
    return askedIn == currentContext() ? side : 0;
}

// A page's GL texture of side x side, with its white texel; 0 when the GL gives none.
unsigned int makePageTexture(const int side, const int whiteX, const int whiteY) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        return 0;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Texels outside the cells are never sampled, so the page starts undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const std::vector<unsigned char> texels(static_cast<size_t>(kWhiteSide) * kWhiteSide * 4, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, whiteX, whiteY, kWhiteSide, kWhiteSide, GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
    return name;
}

// A page of the current context; without a GL context it has no texture until remakePages().
std::unique_ptr<AtlasPage> makePage() {
    const int wanted =
        GraphicsGL::getTuning().sharedPages ? TextureAtlas::kPageSide : TextureAtlas::kPlainPageSide;
    const int side = std::min(wanted, largestSide());
    if (side < TextureAtlas::kMinPageSide) {
        return nullptr;
    }
    auto page = std::make_unique<AtlasPage>();
    page->side = side;
    page->context = currentContext();
    AtlasPage::Cell white;
    bool reused = false;
    page->place(kWhiteSide, kWhiteSide, white, reused);
    page->whiteX = white.x;
    page->whiteY = white.y;
    if (!GraphicsGL::isContextLost()) {
        page->texture = makePageTexture(side, white.x, white.y);
        if (page->texture == 0) {
            return nullptr;
        }
    }
    page->whiteU = (static_cast<float>(white.x + TextureAtlas::kBorder) + 0.5f) / static_cast<float>(side);
    page->whiteV = (static_cast<float>(white.y + TextureAtlas::kBorder) + 0.5f) / static_cast<float>(side);
    return page;
}

// Copies an image with its border into `page` with its top-left corner at (x, y) of the page.
void upload(const AtlasPage& page, int x, int y, const unsigned char* pixels, int width, int height,
            bool hasAlpha);

// The image in RGBA with its edge texels repeated `border` texels outwards on every side.
std::vector<unsigned char> bordered(const unsigned char* pixels, const int width, const int height,
                                    const bool hasAlpha, const int border) {
    const int cellW = width + 2 * border;
    const int cellH = height + 2 * border;
    const int bpp = hasAlpha ? 4 : 3;
    std::vector<unsigned char> cell(static_cast<size_t>(cellW) * cellH * 4);
    unsigned char* out = cell.data();
    for (int y = 0; y < cellH; ++y) {
        const int row = std::clamp(y - border, 0, height - 1);
        const unsigned char* const source = pixels + static_cast<size_t>(row) * width * bpp;
        for (int x = 0; x < cellW; ++x) {
            const unsigned char* const texel = source + std::clamp(x - border, 0, width - 1) * bpp;
            out[0] = texel[0];
            out[1] = texel[1];
            out[2] = texel[2];
            out[3] = hasAlpha ? texel[3] : 255;
            out += 4;
        }
    }
    return cell;
}

}  // namespace

int TextureAtlas::maxSide() {
    return GraphicsGL::getTuning().sharedPages ? kMaxSide : kPlainMaxSide;
}

bool TextureAtlas::add(const unsigned char* pixels, const int width, const int height, const bool hasAlpha,
                       AtlasSlot& slot) {
    if (pixels == nullptr || !fits(width, height)) {
        return false;
    }
    TextureChanges::announce(false);
    std::vector<std::unique_ptr<AtlasPage>>& all = pages();
    const unsigned int context = currentContext();
    const int cellW = width + 2 * kBorder;
    const int cellH = height + 2 * kBorder;
    AtlasPage* target = nullptr;
    AtlasPage::Cell cell;
    bool reused = false;
    for (const std::unique_ptr<AtlasPage>& page : all) {
        if (page->context == context && page->place(cellW, cellH, cell, reused)) {
            target = page.get();
            break;
        }
    }
    if (!target) {
        std::unique_ptr<AtlasPage> page = makePage();
        if (!page || !page->place(cellW, cellH, cell, reused)) {
            if (page && page->texture != 0) {
                const GLuint name = page->texture;
                glDeleteTextures(1, &name);
            }
            return false;
        }
        target = page.get();
        all.push_back(std::move(page));
    }

    // A cell given back may hold an image that pending quads still sample; a fresh one holds nothing drawn,
    // so loading in the middle of a frame leaves its batch whole.
    if (reused) {
        // Quads kept for the frame, or on show, that name this cell would sample the new image.
        TextureChanges::announce(true);
    }
    // Without a context the cell is only taken; its texels come with refill().
    if (target->texture != 0) {
        upload(*target, cell.x, cell.y, pixels, width, height, hasAlpha);
    }
    ++target->users;

    const float side = static_cast<float>(target->side);
    slot.page = target;
    slot.texture = target->texture;
    slot.cellX = cell.x;
    slot.cellY = cell.y;
    slot.cellW = cell.w;
    slot.cellH = cell.h;
    slot.u0 = static_cast<float>(cell.x + kBorder) / side;
    slot.v0 = static_cast<float>(cell.y + kBorder) / side;
    slot.u1 = static_cast<float>(cell.x + kBorder + width) / side;
    slot.v1 = static_cast<float>(cell.y + kBorder + height) / side;
    return true;
}

bool TextureAtlas::prepare() {
    if (pageCount() > 0) {
        return true;
    }
    if (GraphicsGL::isContextLost()) {
        return false;
    }
    TextureChanges::announce(false);
    std::unique_ptr<AtlasPage> page = makePage();
    if (!page) {
        return false;
    }
    pages().push_back(std::move(page));
    return true;
}

void TextureAtlas::release(const AtlasSlot& slot) {
    std::vector<std::unique_ptr<AtlasPage>>& all = pages();
    const auto owner = std::find_if(all.begin(), all.end(), [&slot](const std::unique_ptr<AtlasPage>& page) {
        return page.get() == slot.page;
    });
    if (owner == all.end()) {
        return;
    }
    AtlasPage& page = **owner;
    page.freed.push_back(AtlasPage::Cell{slot.cellX, slot.cellY, slot.cellW, slot.cellH});
    if (--page.users > 0) {
        return;
    }
    if (page.context == currentContext() && page.texture != 0) {
        TextureChanges::announce(true);
        const GLuint name = page.texture;
        glDeleteTextures(1, &name);
    }
    all.erase(owner);
}

int TextureAtlas::pageCount() {
    const unsigned int context = currentContext();
    return static_cast<int>(std::count_if(
        pages().begin(), pages().end(),
        [context](const std::unique_ptr<AtlasPage>& page) { return page->context == context; }));
}

bool TextureAtlas::whiteTexel(const unsigned int preferred, unsigned int& texture, float& u, float& v) {
    const unsigned int context = currentContext();
    const AtlasPage* chosen = nullptr;
    for (const std::unique_ptr<AtlasPage>& page : pages()) {
        if (page->context != context) {
            continue;
        }
        if (!chosen || page->texture == preferred) {
            chosen = page.get();
        }
        if (page->texture == preferred) {
            break;
        }
    }
    if (!chosen) {
        return false;
    }
    texture = chosen->texture;
    u = chosen->whiteU;
    v = chosen->whiteV;
    return true;
}

namespace {

void upload(const AtlasPage& page, const int x, const int y, const unsigned char* pixels, const int width,
            const int height, const bool hasAlpha) {
    constexpr int border = TextureAtlas::kBorder;
    const std::vector<unsigned char> texels = bordered(pixels, width, height, hasAlpha, border);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    // Page row 0 is uploaded first, as with an image of its own: v grows downwards through the image.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width + 2 * border, height + 2 * border, GL_RGBA,
                    GL_UNSIGNED_BYTE, texels.data());
}

}  // namespace

void TextureAtlas::forgetContext() {
    for (const std::unique_ptr<AtlasPage>& page : pages()) {
        page->texture = 0;
    }
}

bool TextureAtlas::remakePages() {
    if (GraphicsGL::isContextLost()) {
        return false;
    }
    TextureChanges::announce(false);
    const unsigned int context = currentContext();
    bool all = true;
    for (const std::unique_ptr<AtlasPage>& page : pages()) {
        if (page->context != context || page->texture != 0) {
            continue;
        }
        page->texture = makePageTexture(page->side, page->whiteX, page->whiteY);
        all = all && page->texture != 0;
    }
    return all;
}

void TextureAtlas::refill(AtlasSlot& slot, const unsigned char* pixels, const int width, const int height,
                          const bool hasAlpha) {
    const auto owner =
        std::find_if(pages().begin(), pages().end(),
                     [&slot](const std::unique_ptr<AtlasPage>& page) { return page.get() == slot.page; });
    if (owner == pages().end()) {
        return;
    }
    AtlasPage& page = **owner;
    slot.texture = page.texture;
    // The image with its border stays inside its cell, whatever the caller hands in.
    if (page.texture == 0 || pixels == nullptr || width <= 0 || height <= 0 ||
        width + 2 * kBorder > slot.cellW || height + 2 * kBorder > slot.cellH) {
        return;
    }
    upload(page, slot.cellX, slot.cellY, pixels, width, height, hasAlpha);
}
