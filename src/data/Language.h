// Resource paths under the language folder chosen at launch: Language::RES("x.opd") -> "base/x.opd".
// Used by everything that opens a packaged file by its plain name.
#pragma once

#include <string>

class Language {
public:
    static void setLanguage(const std::string& code);
    // "cn/", "en/" or "ru/" for those codes in either case, "base/" for any other.
    static std::string getLanguageHead(const std::string& path);
    // Every resource exists under every language folder.
    static bool checkPath(const std::string& path);
    // The characters of `fullPath`: valid only until the next call, so callers open the file at once.
    // (Paths under 512 characters keep the same storage, so an old pointer shows the newest path.)
    static const char* RES(const std::string& path);

    static std::string language;
    static std::string fullPath;
};
