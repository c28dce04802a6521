// compile_floor PROJECT_DIR [--plain]: the floor of `velmora-cli compile` as a whole
// process (see compile_floor.h); durable writing unless --plain.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "compile_floor.h"

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--plain") != 0)) {
        std::fprintf(stderr, "usage: compile_floor PROJECT_DIR [--plain]\n");
        return 2;
    }
    const std::filesystem::path project = argv[1];
    std::filesystem::create_directories(project / "bin");
    const int parsed = velmora::bench::floorParse(project);
    if (!velmora::bench::floorWrite(project, argc == 2)) {
        std::perror("compile_floor");
        return 1;
    }
    std::printf("Parsed: %d\n", parsed);
    return 0;
}
