// dtfdump [--rows N] FILE: prints what the data model makes of a data file's image;
// with --rows only N samples at each end.
#include "tools/DtfDump.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    std::uint32_t rows = 0;
    int arg = 1;
    if (argc == 4 && std::string(argv[1]) == "--rows") {
        rows = static_cast<std::uint32_t>(std::stoul(argv[2]));
        arg = 3;
    }
    if (arg != argc - 1) {
        std::cerr << "usage: dtfdump [--rows N] FILE\n";
        return 2;
    }
    std::ifstream in(argv[arg], std::ios::binary);
    if (!in) {
        std::cerr << "dtfdump: cannot open " << argv[arg] << "\n";
        return 2;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return pallix::tools::DumpImage(std::move(bytes), std::cout, rows) == 0 ? 0 : 1;
}
