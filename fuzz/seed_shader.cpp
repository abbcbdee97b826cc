// Seeds for fuzz_shader: the shape of the game's shader files, and files with a tag missing or misplaced.
#include "SeedFolder.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    const char* const files[] = {
        ("[VERTEX]\nattribute vec4 a_Position;\nvoid main() { gl_Position = a_Position; }\n[/VERTEX]\n"
         "[FRAGMENT]\nvoid main() { gl_FragColor = vec4(1.0); }\n[/FRAGMENT]\n"),
        "[VERTEX]\n[/VERTEX][FRAGMENT]\n[/FRAGMENT]",
        "[VERTEX][/VERTEX]",
        "[/FRAGMENT]\n[FRAGMENT]\n",
        "[VERTEX]",
        "",
    };
    int n = 0;
    for (const char* const file : files) {
        seeds.write("seed-" + std::to_string(n++), std::string(file));
    }
    return 0;
}
