// simlogger [--baud N] FILE: a simulated logger on a pseudo-terminal, for trying the suite
// without hardware. FILE is the logger's memory: a data file of a classic or Lurkit (types
// 1, 2, 3, 5) or a state or event logger (types 6, 7) as a readout saved it. Prints the terminal's path; point a COM port at it with the setting
// COM<n> under Common/DevicePaths. Runs until interrupted.
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/ClassicLogger.h"
#include "sim/OpticLogger.h"
#include "sim/PtyLine.h"
#include "sim/StampLogger.h"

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
    // Byte 7 is the logger type. The byte loggers' memories start with a 256-byte header;
    // a time-stamp logger's header is 160 bytes, and its saved file may end right after
    // the end mark.
    const int type = memory.size() > 7 ? memory[7] : 0;
    std::unique_ptr<pallix::sim::SimLogger> logger;
    if ((type == 1 || type == 2) && memory.size() >= 256)
        logger = std::make_unique<pallix::sim::ClassicLogger>(std::move(memory));
    else if ((type == 3 || type == 5) && memory.size() >= 256)
        logger = std::make_unique<pallix::sim::OpticLogger>(std::move(memory));
    else if ((type == 6 || type == 7) && memory.size() >= 160)
        logger = std::make_unique<pallix::sim::StampLogger>(std::move(memory));
    if (!logger) {
        std::cerr << "simlogger: " << argv[arg] << " is not the memory of a logger it serves\n";
        return 2;
    }
    pallix::sim::PtyLine line(*logger, baud);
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
