// The daily result as the player sees it, drawn by the real screen from a standings reply as the server
// sends it: the player's row in gold and the others not, every rank and score on its plaque, names and
// numbers readable (4.5:1 at least), and, with no answer yet, the lines that say what is waiting. The
// picture is kept as a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/DailyDB.h"
#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/UserDB.h"
#include "data/Util.h"
#include "engine/Backend.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "net/CmdDaily.h"
#include "net/HttpManager.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"
#include "support/Contrast.h"
#include "support/ReadBack.h"
#include "ui/DailyResult.h"
#include "ui/NoteKit.h"

namespace {

constexpr int kDay = 20514;
constexpr int kCx = gamekit::kWidth / 2;
constexpr int kCy = gamekit::kHeight / 2;

struct Row {
    int rank;
    std::string name;
    int score;
    bool player;
};

// The day's ten best, the player fourth.
std::vector<Row> topTen() {
    return {{1, "Grace", 42500, false}, {2, "Linus", 18200, false}, {3, "Edsger", 9640, false},
            {4, "Ada", 7315, true},     {5, "Alan", 5120, false},   {6, "Barbara", 3880, false},
            {7, "Ken", 2645, false},    {8, "Dennis", 1900, false}, {9, "Frances", 885, false},
            {10, "Niklaus", 40, false}};
}

void hearStandings(const std::vector<Row>& rows, const int rank, const int score, const int entries) {
    OutputStream out;
    out.writeInt(kDay);
    out.writeInt(score);
    out.writeInt(rank);
    out.writeInt(entries);
    out.writeChar(static_cast<int>(rows.size()));
    for (const Row& r : rows) {
        out.writeInt(r.rank);
        out.writeUTF(r.name);
        out.writeInt(r.score);
        out.writeBool(r.player ? 1 : 0);
    }
    std::vector<char> bytes(static_cast<size_t>(out.getSize()));
    out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    InputStream in;
    in.open(bytes.data(), static_cast<int>(bytes.size()));
    CmdDaily::getInstance()->recv(CmdDaily::STANDINGS_REPLY, in);
}

bool inside(const readback::Rect& r, const int x, const int y) {
    return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

// The darkest pixel of `a` in `r` where it differs from `b`: the ink a change drew.
double darkestChange(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                     const readback::Rect& r) {
    double darkest = 2.0;
    for (int y = r.bottom; y <= r.top; ++y) {
        for (int x = r.left; x <= r.right; ++x) {
            const size_t i = (static_cast<size_t>(y) * gamekit::kWidth + x) * 4;
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
                darkest = std::min(darkest, contrast::luminance(&a[i]));
            }
        }
    }
    return darkest;
}

// `ink` against the darkest and the lightest pixel of `picture` (`width` pixels wide) in `r`, the worse.
double worstRatio(const double ink, const std::vector<unsigned char>& picture, const readback::Rect& r,
                  const int width = gamekit::kWidth) {
    double low = 2.0;
    double high = -1.0;
    for (int y = r.bottom; y <= r.top; ++y) {
        for (int x = r.left; x <= r.right; ++x) {
            const double l = contrast::luminance(&picture[(static_cast<size_t>(y) * width + x) * 4]);
            low = std::min(low, l);
            high = std::max(high, l);
        }
    }
    return std::min(contrast::ratio(ink, low), contrast::ratio(ink, high));
}

int rowY(const int i) {
    return kCy + DailyResult::FIRST_ROW_DY - i * DailyResult::ROW_STEP;
}

// A plaque's rectangle, as the screen centres it on (dx, the row's y).
readback::Rect plaqueAt(const char* const name, const int dx, const int y) {
    const TextureGL* const t = SpriteList::getMenuTexture(name);
    return {kCx + dx - t->getWidth() / 2, y - t->getHeight() / 2, kCx + dx + (t->getWidth() + 1) / 2 - 1,
            y + (t->getHeight() + 1) / 2 - 1};
}

class DailyResultScreen : public notekit::NoteTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(NoteTest::SetUp());
        DailyDB::loadRMS();
        UserDB::loadRMS();
    }
    void TearDown() override {
        HttpManager::shutdown();
        NoteTest::TearDown();
    }

    DailyResult* show(const int score, const bool counted) {
        auto* const result = new DailyResult(kDay, score, counted);
        Scene::addLayer(result);
        return result;
    }

    static std::vector<unsigned char> picture() {
        glClear(GL_COLOR_BUFFER_BIT);
        Scene::draw();
        return readback::area(0, 0, gamekit::kWidth, gamekit::kHeight);
    }

    static readback::Rgba at(const std::vector<unsigned char>& p, const int x, const int y) {
        const size_t i = (static_cast<size_t>(y) * gamekit::kWidth + x) * 4;
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }
};

TEST_F(DailyResultScreen, ThePlayersRowIsGoldEveryNumberStandsOnItsPlaqueAndAllOfItReads) {
    UserDB::saveUserName("Ada");
    ASSERT_TRUE(DailyDB::keep(kDay, 7315, {{0, 0}}));
    DailyDB::setState(DailyDB::SENT);
    show(7315, true);
    const std::vector<Row> rows = topTen();
    hearStandings(rows, 4, 7315, 37);
    const std::vector<unsigned char> shown = picture();

    // The player's band is the gold one, and only the player's; a point of the band clear of its text.
    const int bandX = kCx + 60;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const readback::Rgba band = at(shown, bandX, rowY(static_cast<int>(i)));
        const bool gold = band.r > band.b + 60;
        EXPECT_EQ(gold, rows[i].player) << band;
    }
    const readback::Rgba own = at(shown, bandX, kCy + DailyResult::PLAYER_ROW_DY);
    EXPECT_GT(own.r, own.b + 60) << "the player's own line at the top is gold too: " << own;

    // Every number on its plaque: other ranks and scores change only pixels inside the plaques.
    std::vector<Row> others = rows;
    for (Row& r : others) {
        r.rank += 10;
        r.score = r.score / 3 + 1111;
    }
    hearStandings(others, 14, 3549, 37);
    const std::vector<unsigned char> changed = picture();
    std::vector<int> changedIn(rows.size() + 1, 0);
    for (int y = 0; y < gamekit::kHeight; ++y) {
        for (int x = 0; x < gamekit::kWidth; ++x) {
            const size_t i = (static_cast<size_t>(y) * gamekit::kWidth + x) * 4;
            if (shown[i] == changed[i] && shown[i + 1] == changed[i + 1] && shown[i + 2] == changed[i + 2]) {
                continue;
            }
            bool onPlaque = false;
            for (size_t k = 0; k <= rows.size() && !onPlaque; ++k) {
                const int ry = k < rows.size() ? rowY(static_cast<int>(k)) : kCy + DailyResult::PLAYER_ROW_DY;
                if (inside(plaqueAt("daily_rank", DailyResult::RANK_DX, ry), x, y) ||
                    inside(plaqueAt("daily_score", DailyResult::SCORE_DX, ry), x, y)) {
                    onPlaque = true;
                    ++changedIn[k];
                }
            }
            ASSERT_TRUE(onPlaque) << "a number's pixel off its plaque at " << x << ", " << y;
        }
    }
    for (size_t k = 0; k <= rows.size(); ++k) {
        EXPECT_GT(changedIn[k], 40) << "row " << k << " shows its numbers";
    }

    // The names read on their bands: the ink (the darkest pixel the names change, against the same table
    // with names the screen does not show) against the band behind them, measured clear of the text.
    hearStandings(rows, 4, 7315, 37);
    std::vector<Row> nameless = rows;
    for (Row& r : nameless) {
        r.name.clear();
    }
    const std::vector<unsigned char> named = picture();
    hearStandings(nameless, 4, 7315, 37);
    const std::vector<unsigned char> unnamed = picture();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const int y = rowY(static_cast<int>(i));
        const double ink =
            darkestChange(named, unnamed, {kCx + DailyResult::RANK_DX + 30, y - 14, bandX, y + 14});
        const double worst = worstRatio(ink, named, {bandX, y - 10, bandX + 20, y + 10});
        EXPECT_GE(worst, 4.5);
        RecordProperty("contrast_name_" + std::to_string(i + 1), std::to_string(worst));
    }

    // The digits read on their plaques: the lightest pixel of a number drawn on a plaque as the rows draw
    // them, against the plaque's fill around the number.
    const std::vector<TextureGL*> digits = SpriteList::getGameNumber("num1", 17);
    for (const char* const plaque : {"daily_rank", "daily_score"}) {
        SCOPED_TRACE(plaque);
        const TextureGL* const t = SpriteList::getMenuTexture(plaque);
        glClear(GL_COLOR_BUFFER_BIT);
        GraphicsGL::drawTexture(SpriteList::getMenuTexture(plaque), 100, 100, GraphicsGL::CENTER);
        GraphicsGL::flush();
        const std::vector<unsigned char> bare = readback::area(0, 0, 200, 200);
        Util::drawNumber(digits, std::string(plaque) == "daily_rank" ? "10" : "42,500", 1.0f, 1.0f, 100, 100,
                         GraphicsGL::CENTER, 0);
        GraphicsGL::flush();
        const std::vector<unsigned char> numbered = readback::area(0, 0, 200, 200);
        double lightest = 0.0;
        for (size_t i = 0; i < numbered.size(); i += 4) {
            lightest = std::max(lightest, contrast::luminance(&numbered[i]));
        }
        // The fill inside the plaque's rim and clear of its round corners, where the digits stand.
        const int halfW = t->getWidth() / 2 - 12;
        const double worst = worstRatio(lightest, bare, {100 - halfW, 100 - 8, 100 + halfW, 100 + 8}, 200);
        EXPECT_GE(worst, 4.5);
        RecordProperty(std::string("contrast_") + plaque, std::to_string(worst));
    }

    // The screenshot of the table, for a person to look at.
    Scene::reset();
    show(7315, true);
    hearStandings(rows, 4, 7315, 37);
    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    glClear(GL_COLOR_BUFFER_BIT);
    Scene::draw();
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(shots + "/daily-result.png", gamekit::kWidth, gamekit::kHeight));
}

TEST_F(DailyResultScreen, WithoutAnAnswerItSaysWhatIsWaitingAndItReads) {
    struct Case {
        const char* what;
        const char* name;
        DailyDB::State state;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a game on its way",
         "Ada",
         DailyDB::WAITING,
         {"Your result is waiting to be sent.", "It goes as soon as the server can be reached."}},
        {"a game with no name yet",
         "",
         DailyDB::WAITING,
         {"Your result is waiting to be sent.", "Choose a name in the options to send it."}},
        {"a game the server would not take", "Ada", DailyDB::REFUSED, {"The server did not take this game."}},
        {"a game the server has, the table not here yet",
         "Ada",
         DailyDB::SENT,
         {"Asking the server for the day's board..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene::reset();
        DailyDB::reset();
        CmdDaily::getInstance()->reset();
        UserDB::userName = c.name;
        ASSERT_TRUE(DailyDB::keep(kDay, 1500, {{0, 0}}));
        DailyDB::setState(c.state);
        DailyResult* const result = show(DailyResult::NO_GAME, false);
        EXPECT_EQ(result->waitingLines(), c.lines);
        EXPECT_EQ(result->playerLine().score, "1,500");
        EXPECT_EQ(result->playerLine().rank, "");
        // The lines in the table's place, below the player's own row.
        const contrast::Measure m = contrast::ofLayer(result, gamekit::kWidth, kCy - 60, kCy + 90);
        EXPECT_GT(m.textPixels, 300u);
        EXPECT_GE(m.ratio, 4.5);
    }
    // An empty day's table says so.
    hearStandings({}, 0, -1, 0);
    EXPECT_EQ(static_cast<DailyResult*>(Scene::layerList.back())->waitingLines(),
              std::vector<std::string>{"Nobody has entered this day yet."});
}

}  // namespace
