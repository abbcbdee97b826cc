#include "data/Language.h"

namespace {

// Room for any of the game's paths, so that the pointer RES hands out stays where it is from call to call.
std::string reservedPath() {
    std::string path;
    path.reserve(512);
    return path;
}

}  // namespace

std::string Language::language;
std::string Language::fullPath = reservedPath();

void Language::setLanguage(const std::string& code) {
    language = code;
}

std::string Language::getLanguageHead(const std::string&) {
    if (language == "cn" || language == "CN") {
        return "cn/";
    }
    if (language == "en" || language == "EN") {
        return "en/";
    }
    if (language == "ru" || language == "RU") {
        return "ru/";
    }
    return "base/";
}

bool Language::checkPath(const std::string&) {
    return true;
}

const char* Language::RES(const std::string& path) {
    const std::string head = getLanguageHead(path);
    fullPath.clear();
    fullPath.append(head).append(path);
    return fullPath.c_str();
}
