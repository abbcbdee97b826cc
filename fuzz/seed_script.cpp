// Seeds for fuzz_script: scripts with every event, and a few with the mistakes a person makes.
#include "SeedFolder.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    const char* const scripts[] = {
        "# tap, drag a little, let go\n120 down 320 480\n124 move 330 480\n126 up 330 480\n",
        "300 background\n360 foreground\n900 screenshot out/after-pause.png\n1000 quit\n",
        "10 down 1 2 3 4\n11 cancel 1 2 3 4\n12 text hello there\n13 backspace\n14 return\n",
        "5 up 1e5 -1e5\n5 move 0.5 -0.25 # same frame\n",
        "20 down 1 2\n10 up 1 2\n",
        "0 quit\n",
        "7 jump\n8 down 1\n9 screenshot\n",
        "\r\n\t\n 4294967296 quit\n",
    };
    int n = 0;
    for (const char* const script : scripts) {
        seeds.write("seed-" + std::to_string(n++), std::string(script));
    }
    return 0;
}
