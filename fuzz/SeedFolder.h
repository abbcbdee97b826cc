// Shared by the seed programs: each writes its target's seed corpus, one file per input, into the folder
// named on its command line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class SeedFolder {
public:
    // Exits with a usage line when no folder is given.
    SeedFolder(int argc, char** argv) {
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "seed");
            std::exit(2);
        }
        folder_ = argv[1];
        std::filesystem::create_directories(folder_);
    }

    void write(const std::string& name, const void* bytes, size_t size) const {
        const std::string path = (folder_ / name).string();
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(bytes, 1, size, file) != size) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
        std::fclose(file);
    }
    void write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        write(name, bytes.data(), bytes.size());
    }
    void write(const std::string& name, const std::string& bytes) const {
        write(name, bytes.data(), bytes.size());
    }

private:
    std::filesystem::path folder_;
};
