// Writes sprite files ("data.ofd"), the format FOpenSprite reads, from a description in memory: the asset
// compiler makes the game's sprites with it, the tests, benchmarks and fuzz seeds theirs. Nothing is
// checked, so that damaged files can be made too.
#pragma once

#include <string>
#include <vector>

class SpriteWriter {
public:
    struct Item {
        int kind = 0;  // 0 image, 1 and 2 timelines; others are skipped by the reader
        int id = 0;
        std::string key;
    };
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };
    struct Polygon {
        int id = 0;
        std::vector<Point> points;
    };
    // Byte fields are written as their low byte; colours and alpha are percent.
    struct FrameItem {
        int itemId = 0;
        float dx = 0.0f;
        float dy = 0.0f;
        int blend = 0;
        int alpha = 100;
        int red = 100;
        int green = 100;
        int blue = 100;
        int deltaAlpha = 0;
        int deltaRed = 0;
        int deltaGreen = 0;
        int deltaBlue = 0;
        float rotation = 0.0f;  // degrees, clockwise on screen
        float scaleX = 1.0f;
        float scaleY = 1.0f;
    };
    struct Frame {
        std::vector<FrameItem> items;  // drawing order, first lowest
        std::vector<Polygon> polygons;
    };
    struct Timeline {
        int itemId = 0;
        std::vector<Frame> frames;
    };
    struct Image {
        int itemId = 0;
        bool noImage = false;
        std::string source;  // as exported, e.g. "btn_up.png"; the reader loads "btn_up.opd"
    };
    struct Description {
        std::vector<Item> items;
        std::vector<Timeline> timelines;
        std::vector<Image> images;
    };

    static std::vector<unsigned char> write(const Description& sprite);
    // The bytes of write() into the file at `path` (usually a sprite directory + "data.ofd"); false and a
    // log line when it cannot be written.
    static bool writeFile(const std::string& path, const Description& sprite);
};
