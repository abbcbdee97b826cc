// Commits a growing counter to a settings store in a loop and reports each committed value on stdout, one
// line each, only after flush() has returned. The settings store's durability test kills it at random.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/FileSettingsStore.h"
#include "engine/tools/CounterValue.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_writer DIRECTORY\n");
        return 2;
    }
    engine::FileSettingsStore store(argv[1]);
    long counter = storetest::counterOf(store.getString("counter", ""));
    store.setString(std::string("fixed\0key", 9), std::string("a\r\nb\0c\r\n", 8));
    // Bounded so that a test that loses track of it cannot leave it running for long.
    for (int round = 0; round < 1000000; ++round) {
        ++counter;
        store.setString("counter", storetest::counterValue(counter));
        if (!store.flush()) {
            return 1;
        }
        const std::string line = std::to_string(counter) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 1;
        }
    }
    return 0;
}
