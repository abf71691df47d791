// simlogger [--baud N] FILE: a simulated classic logger on a pseudo-terminal, for trying
// the suite without hardware. FILE is the logger's memory: a data file of type 1 or 2 as
// a readout saved it. Prints the terminal's path; point a COM port at it with the setting
// COM<n> under Common/DevicePaths. Runs until interrupted.
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sim/ClassicLogger.h"
#include "sim/PtyLine.h"

namespace {

volatile std::sig_atomic_t stop = 0;

void OnSignal(int) { stop = 1; }

int Usage() {
    std::cerr << "usage: simlogger [--baud N] FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The loggers' own line speed; a faster pace makes a trial readout quicker.
    std::uint32_t baud = 1200;
    int arg = 1;
    if (argc == 4 && std::string(argv[1]) == "--baud") {
        try {
            baud = static_cast<std::uint32_t>(std::stoul(argv[2]));
        } catch (const std::exception&) {
            return Usage();
        }
        if (baud < 300 || baud > 115200) return Usage();
        arg = 3;
    }
    if (arg != argc - 1) return Usage();

    std::ifstream in(argv[arg], std::ios::binary);
    if (!in) {
        std::cerr << "simlogger: cannot open " << argv[arg] << "\n";
        return 2;
    }
    std::vector<std::uint8_t> memory((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // A classic memory starts with its 256-byte header; byte 7 is the logger type.
    if (memory.size() < 256 || (memory[7] != 1 && memory[7] != 2)) {
        std::cerr << "simlogger: " << argv[arg] << " is not a classic logger's memory\n";
        return 2;
    }

    pallix::sim::ClassicLogger logger(std::move(memory));
    pallix::sim::PtyLine line(logger, baud);
    if (!line.Start()) {
        std::cerr << "simlogger: no pseudo-terminal to be had\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::cout << line.DevicePath() << std::endl;
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    line.Stop();
    return 0;
}
