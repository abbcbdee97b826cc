// Seeds for fuzz_settings_store: stores as flush() writes them, from empty to the game's own records.
#include <map>
#include <string>

#include "SeedFolder.h"
#include "engine/FileSettingsStore.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    const std::map<std::string, std::string> stores[] = {
        {},
        {{"user_db", "AAAAAQ==\r\n"}},
        {{"user_db", "AAAAAQ==\r\n"}, {"g_db", ""}, {"l_db", std::string(300, 'x')}, {"", "empty key"}},
    };
    int n = 0;
    for (const auto& values : stores) {
        std::string bytes;
        if (engine::FileSettingsStore::serialize(values, bytes)) {
            seeds.write("seed-" + std::to_string(n++), bytes);
        }
    }
    return 0;
}
