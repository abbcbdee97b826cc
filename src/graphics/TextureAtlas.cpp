#include "graphics/TextureAtlas.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/GLView.h"
#include "graphics/RendererState.h"
#include "graphics/TextureChanges.h"

struct AtlasPage {
    // Columns x .. x + w - 1, whose cells so far reach down to row y.
    struct Run {
        int x = 0;
        int y = 0;
        int w = 0;
    };
    struct Cell {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    unsigned int texture = 0;
    // The square the cells are laid out in, and the part of it the texture holds, from the top-left.
    int side = 0;
    int texW = 0;
    int texH = 0;
    int users = 0;
    // The slots of the images in the page, whose coordinates follow the texture's size.
    std::vector<AtlasSlot*> holders;
    // The GL context the page was made in; once another has taken over, the page only waits for its
    // images to go.
    unsigned int context = 0;
    // Where the cells so far end, from the left edge to the right one: each run starts where the one
    // before it ends. A cell rests on it, so no room is kept under a tall image for its short neighbours.
    std::vector<Run> skyline;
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
        if (skyline.empty()) {
            skyline.push_back(Run{0, 0, side});
        }
        // Of the places on the skyline, the one that leaves the texture smallest, then squarest, then the
        // one where the cell ends highest up, then the leftmost: a picture goes under a tall one before it
        // widens the texture.
        size_t best = skyline.size();
        int bestY = 0;
        long bestArea = 0;
        int bestLonger = 0;
        for (size_t i = 0; i < skyline.size(); ++i) {
            int y = 0;
            if (!restsAt(i, w, y) || y + h > side) {
                continue;
            }
            const int wide = grown(texW, skyline[i].x + w);
            const int tall = grown(texH, y + h);
            const long area = static_cast<long>(wide) * tall;
            const int longer = std::max(wide, tall);
            if (best == skyline.size() || area < bestArea || (area == bestArea && longer < bestLonger) ||
                (area == bestArea && longer == bestLonger && y < bestY)) {
                best = i;
                bestY = y;
                bestArea = area;
                bestLonger = longer;
            }
        }
        if (best == skyline.size()) {
            return false;
        }
        cell = Cell{skyline[best].x, bestY, w, h};
        raise(best, bestY + h, w);
        return true;
    }

    // The texture side that reaches `need` texels, doubling from `now`.
    int grown(const int now, const int need) const {
        int length = std::max(now, 1);
        while (length < need && length < side) {
            length = std::min(length * 2, side);
        }
        return length;
    }

    // The row a cell of width w would start at with its left edge at run i's; false when it would pass the
    // right edge.
    bool restsAt(const size_t i, const int w, int& y) const {
        const int left = skyline[i].x;
        if (left + w > side) {
            return false;
        }
        y = 0;
        for (size_t j = i; j < skyline.size() && skyline[j].x < left + w; ++j) {
            y = std::max(y, skyline[j].y);
        }
        return true;
    }

    // A cell of width w put down at run i's left edge ends at row `bottom`.
    void raise(const size_t i, const int bottom, const int w) {
        const int right = skyline[i].x + w;
        std::vector<Run> next(skyline.begin(), skyline.begin() + static_cast<std::ptrdiff_t>(i));
        next.push_back(Run{skyline[i].x, bottom, w});
        for (size_t j = i; j < skyline.size(); ++j) {
            const Run& run = skyline[j];
            if (run.x + run.w > right) {
                const int from = std::max(run.x, right);
                next.push_back(Run{from, run.y, run.x + run.w - from});
            }
        }
        // Neighbours that end on the same row are one run.
        skyline.clear();
        for (const Run& run : next) {
            if (!skyline.empty() && skyline.back().y == run.y) {
                skyline.back().w += run.w;
            } else {
                skyline.push_back(run);
            }
        }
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
    if (!RendererState::contextLost) {
        GLint maxSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        askedIn = currentContext();
        side = static_cast<int>(maxSide);
    }
    return askedIn == currentContext() ? side : 0;
}

// A page's GL texture of width x height, with its white texel; 0 when the GL gives none.
unsigned int makePageTexture(const int width, const int height, const int whiteX, const int whiteY) {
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const std::vector<unsigned char> texels(static_cast<size_t>(kWhiteSide) * kWhiteSide * 4, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, whiteX, whiteY, kWhiteSide, kWhiteSide, GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
    return name;
}

// The texture coordinates of the page's white texel and of every image in it, for the texture's size now.
// Both sides are powers of two, so a coordinate changes only in its exponent when the texture grows: it
// still names the same texel, to the last bit.
void placeCoords(AtlasPage& page) {
    const float w = static_cast<float>(page.texW);
    const float h = static_cast<float>(page.texH);
    constexpr int border = TextureAtlas::kBorder;
    page.whiteU = (static_cast<float>(page.whiteX + border) + 0.5f) / w;
    page.whiteV = (static_cast<float>(page.whiteY + border) + 0.5f) / h;
    for (AtlasSlot* const slot : page.holders) {
        slot->u0 = static_cast<float>(slot->cellX + border) / w;
        slot->v0 = static_cast<float>(slot->cellY + border) / h;
        slot->u1 = static_cast<float>(slot->cellX + border + slot->width) / w;
        slot->v1 = static_cast<float>(slot->cellY + border + slot->height) / h;
    }
}

// The texture's texels as they are, rows from texel row 0, read through a framebuffer of its own; the
// framebuffer in use stays bound.
std::vector<unsigned char> readTexels(const AtlasPage& page) {
    std::vector<unsigned char> texels(static_cast<size_t>(page.texW) * page.texH * 4);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint reader = 0;
    glGenFramebuffers(1, &reader);
    glBindFramebuffer(GL_FRAMEBUFFER, reader);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, page.texture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, page.texW, page.texH, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glDeleteFramebuffers(1, &reader);
    return texels;
}

// Makes the page's texture reach `right` x `bottom` texels, doubling a side at a time. The GL name stays,
// since textures hand it out; the texels held so far are copied into the larger texture at the same place.
void cover(AtlasPage& page, const int right, const int bottom) {
    const int width = page.grown(page.texW, right);
    const int height = page.grown(page.texH, bottom);
    if (width == page.texW && height == page.texH) {
        return;
    }
    if (page.texture != 0) {
        // What is kept or pending samples the texture at its old size.
        TextureChanges::announce(true);
        const std::vector<unsigned char> old = readTexels(page);
        glBindTexture(GL_TEXTURE_2D, page.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, page.texW, page.texH, GL_RGBA, GL_UNSIGNED_BYTE, old.data());
    }
    page.texW = width;
    page.texH = height;
    placeCoords(page);
}

// A page of the current context; without a GL context it has no texture until remakePages().
std::unique_ptr<AtlasPage> makePage() {
    const int wanted =
        RendererState::tuning.sharedPages ? TextureAtlas::kPageSide : TextureAtlas::kPlainPageSide;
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
    page->texW = std::min(TextureAtlas::kFirstTexels, side);
    page->texH = page->texW;
    if (!RendererState::contextLost) {
        page->texture = makePageTexture(page->texW, page->texH, white.x, white.y);
        if (page->texture == 0) {
            return nullptr;
        }
    }
    placeCoords(*page);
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
    return RendererState::tuning.sharedPages ? kMaxSide : kPlainMaxSide;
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
    cover(*target, cell.x + cell.w, cell.y + cell.h);
    // Without a context the cell is only taken; its texels come with refill().
    if (target->texture != 0) {
        upload(*target, cell.x, cell.y, pixels, width, height, hasAlpha);
    }
    ++target->users;

    slot.page = target;
    slot.texture = target->texture;
    slot.cellX = cell.x;
    slot.cellY = cell.y;
    slot.cellW = cell.w;
    slot.cellH = cell.h;
    slot.width = width;
    slot.height = height;
    target->holders.push_back(&slot);
    placeCoords(*target);
    return true;
}

bool TextureAtlas::prepare(const int width, const int height) {
    if (RendererState::contextLost) {
        return pageCount() > 0;
    }
    const unsigned int context = currentContext();
    const auto first = std::find_if(pages().begin(), pages().end(),
                                    [context](const auto& page) { return page->context == context; });
    if (first != pages().end()) {
        cover(**first, width, height);
        return true;
    }
    TextureChanges::announce(false);
    std::unique_ptr<AtlasPage> page = makePage();
    if (!page) {
        return false;
    }
    cover(*page, width, height);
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
    page.holders.erase(std::remove(page.holders.begin(), page.holders.end(), &slot), page.holders.end());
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

long TextureAtlas::texelCount() {
    const unsigned int context = currentContext();
    long texels = 0;
    for (const std::unique_ptr<AtlasPage>& page : pages()) {
        texels += page->context == context ? static_cast<long>(page->texW) * page->texH : 0;
    }
    return texels;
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
    if (RendererState::contextLost) {
        return false;
    }
    TextureChanges::announce(false);
    const unsigned int context = currentContext();
    bool all = true;
    for (const std::unique_ptr<AtlasPage>& page : pages()) {
        if (page->context != context || page->texture != 0) {
            continue;
        }
        page->texture = makePageTexture(page->texW, page->texH, page->whiteX, page->whiteY);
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
