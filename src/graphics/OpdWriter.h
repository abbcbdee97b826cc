// Writes OPD images, the format OpenOpd reads: the content tools turn pictures into game images with it,
// and the tests and fuzz seeds make their images with it.
#pragma once

#include <string>
#include <vector>

class OpdWriter {
public:
    // `rgba` holds width x height pixels, top row first. The type follows the picture: 3 (an RGBA palette)
    // for at most 256 distinct colours, else 2 when every pixel is opaque, else 6. True-colour rows each
    // get the PNG filter that leaves the smallest residuals; palette rows are stored unfiltered. Empty
    // (and a log line) for null pixels or a size outside 1..OpenOpd::MAX_SIDE.
    static std::vector<unsigned char> write(const unsigned char* rgba, int width, int height);
    // The same, into a file; false (and a log line) when nothing could be written.
    static bool writeFile(const std::string& path, const unsigned char* rgba, int width, int height);

    // Compresses rows that are filtered already (each a filter byte and its samples: the inflated data of
    // an OPD or PNG file) and stores them as they are. `palette` holds the RGBA entries of type 3 and is
    // written for that type only. Header fields are written unchecked, so that tests and fuzz seeds can
    // make damaged files too.
    static std::vector<unsigned char> fromFilteredRows(int width, int height, int type,
                                                       const std::vector<unsigned char>& palette,
                                                       const std::vector<unsigned char>& rows);
};
