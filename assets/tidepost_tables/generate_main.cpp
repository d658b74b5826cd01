// Writes the phase-display program's new- and full-moon tables.
//   tidepost_tables_generate            print the table file
//   tidepost_tables_generate FILE       write it to FILE
//   tidepost_tables_generate --check FILE   compare FILE with a fresh table (exit 1 on difference)
#include "TruePhases.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    const std::string text = tidepost_tables::TableFileText();
    if (argc == 1) {
        std::cout << text;
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream stored;
        stored << in.rdbuf();
        if (!in || stored.str() != text) {
            std::fprintf(stderr, "%s differs from the generated tables\n", argv[2]);
            return 1;
        }
        std::printf("%s matches the generated tables\n", argv[2]);
        return 0;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    return out ? 0 : 1;
}
