// simlogger [--baud N] FILE: a simulated logger on a pseudo-terminal, for trying the suite
// without hardware. FILE is the logger's memory: a data file of a classic or Lurkit (types
// 1, 2, 3, 5), a state or event logger (types 6, 7), a multichannel logger (type 8) or a
// tagged logger (type 11, on its cable) as a readout saved it, or a Vexo Ferrix memory
// (types 9, 10). Prints the terminal's path; point a COM port at it with the setting
// COM<n> under Common/DevicePaths. The line is paced at the family's own speed unless told
// otherwise. Runs until interrupted.
// simlogger [--baud N] --vexo-ferrix FILE...: a Vexo Ferrix holding the data files of
// state, event and multichannel loggers.
// simlogger [--baud N] --optic-ferrix FILE...: an Optic Ferrix holding the data files of
// optical Lurkit loggers (types 3, 5), its button held so that it calls in every second
// until it is answered.
// simlogger [--baud N] --loopback good|silent|garbling: a cable with its plug shorted tip
// to ring, for the port test: every byte comes back, none does, or others do.
// simlogger [--baud N] --wagonet FILE...: a handheld carrier holding these data files.
// simlogger [--baud N] --cressel [--serial N]... FILE|--sample: water-temperature loggers
// (Vexo Cressel) on one line at 57600 baud, one for each serial number given (or one with
// the memory's own): stopped, with FILE as their memory, or logging every minute for the
// last six hours (--sample). Their clocks read UTC.
// simlogger [--baud N] --dialux FILE|--sample|--power-failure|--loopback: a temperature and
// humidity logger (Vexo Dialux) on its cable at 38400 baud: stopped, with FILE as its
// memory; logging both sensors every minute for the last six hours (--sample); stopped
// after a power failure that lost its data pointer but not its three hours of records
// (--power-failure); or its cable's plug shorted for the port test (--loopback). Its clock
// reads UTC.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/CresselLogger.h"
#include "sim/CresselMemory.h"
#include "sim/DialuxImage.h"
#include "sim/DialuxLogger.h"
#include "sim/DialuxMemory.h"
#include "sim/LoopbackLine.h"
#include "sim/PtyLine.h"
#include "sim/SimFamilies.h"
#include "sim/WagonetSim.h"

namespace {

volatile std::sig_atomic_t stop = 0;

void OnSignal(int) { stop = 1; }

int Usage() {
    std::cerr << "usage: simlogger [--baud N] FILE\n"
                 "       simlogger [--baud N] --vexo-ferrix|--optic-ferrix FILE...\n"
                 "       simlogger [--baud N] --loopback good|silent|garbling\n"
                 "       simlogger [--baud N] --wagonet FILE...\n"
                 "       simlogger [--baud N] --cressel [--serial N]... FILE|--sample\n"
                 "       simlogger [--baud N] --dialux FILE|--sample|--power-failure|--loopback\n";
    return 2;
}

bool ReadFile(const char* path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "simlogger: cannot open " << path << "\n";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The transfer devices' clock: seconds since 1 January 1980 by the local clock, a few
// seconds behind, so that a launch has something to report.
std::uint32_t FerrixClock() {
    const std::time_t now = std::time(nullptr);
    std::tm epoch{};
    epoch.tm_year = 80;
    epoch.tm_mday = 1;
    epoch.tm_isdst = 0;
    std::tm local{};
    localtime_r(&now, &local);
    const std::time_t daylight = local.tm_isdst > 0 ? 3600 : 0;
    return static_cast<std::uint32_t>(now - std::mktime(&epoch) - daylight - 7);
}

// A transfer device holding the loggers' data files; null when one of them is not a
// logger of the kind it collects.
std::unique_ptr<pallix::sim::SimLogger> MakeFerrix(pallix::sim::SimCollector collector,
                                                   char** first, char** last) {
    std::vector<std::vector<std::uint8_t>> memories;
    for (char** path = first; path != last; ++path) {
        std::vector<std::uint8_t> memory;
        if (!ReadFile(*path, memory)) return nullptr;
        if (!pallix::sim::Collects(collector, memory)) {
            std::cerr << "simlogger: " << *path << " is not a logger the device collects\n";
            return nullptr;
        }
        memories.push_back(std::move(memory));
    }
    return pallix::sim::MakeCollector(collector, memories, FerrixClock());
}

// Water-temperature loggers on one line, from the arguments after --cressel; null when they
// name none the program can serve.
std::unique_ptr<pallix::sim::SimLogger> MakeCressel(char** first, char** last) {
    using pallix::sim::CresselLogger;
    std::vector<std::uint32_t> serials;
    for (; last - first >= 2 && std::string(*first) == "--serial"; first += 2) {
        try {
            const unsigned long serial = std::stoul(first[1]);
            if (serial >= CresselLogger::kBroadcast) throw std::out_of_range("serial");
            serials.push_back(static_cast<std::uint32_t>(serial));
        } catch (const std::exception&) {
            Usage();
            return nullptr;
        }
    }
    if (last - first != 1 || std::set(serials.begin(), serials.end()).size() != serials.size()) {
        Usage();
        return nullptr;
    }
    const std::time_t now = std::time(nullptr);
    const auto clock = static_cast<std::uint32_t>(now - pallix::sim::CresselMemory::kEpoch);
    std::tm local{};
    localtime_r(&now, &local);
    const auto offset = static_cast<std::int16_t>(local.tm_gmtoff / 60);

    std::optional<pallix::sim::CresselMemory> memory;
    if (std::string(*first) != "--sample") {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(*first, bytes)) return nullptr;
        memory = pallix::sim::CresselMemory::From(std::move(bytes));
        if (!memory) {
            std::cerr << "simlogger: " << *first
                      << " is not the memory of a water-temperature logger\n";
            return nullptr;
        }
    }
    auto line = std::make_unique<pallix::sim::CresselLine>();
    const std::size_t count = std::max<std::size_t>(serials.size(), 1);
    for (std::size_t i = 0; i < count; ++i) {
        auto logger =
            memory ? std::make_unique<CresselLogger>(*memory) : CresselLogger::Trial(clock, offset);
        if (memory) logger->SetClock(clock);
        if (!serials.empty()) logger->SetSerial(serials[i]);
        line->Add(std::move(logger));
    }
    return line;
}

// A temperature and humidity logger from the argument after --dialux; null when it names
// none the program can serve.
std::unique_ptr<pallix::sim::SimLogger> MakeDialux(char** first, char** last) {
    using pallix::sim::DialuxImage;
    using pallix::sim::DialuxLogger;
    using pallix::sim::DialuxMemory;
    if (last - first != 1) {
        Usage();
        return nullptr;
    }
    const std::string what = *first;
    const std::time_t now = std::time(nullptr);
    const auto clock = static_cast<std::uint32_t>(now - DialuxMemory::kEpoch);
    std::tm local{};
    localtime_r(&now, &local);
    const auto offset = static_cast<std::int16_t>(local.tm_gmtoff / 60);
    if (what == "--sample") return DialuxLogger::Trial(clock, offset);

    std::vector<std::uint8_t> bytes;
    if (what == "--power-failure" || what == "--loopback") {
        // Three hours of records every minute, from four hours ago.
        const std::uint32_t start = clock - 4 * 3600;
        std::vector<pallix::sim::DialuxRecord> records;
        for (std::uint32_t i = 0; i < 180; ++i)
            records.push_back(DialuxLogger::OfficeReading(start + i * 60));
        bytes = DialuxImage()
                    .Description("Store room")
                    .UtcOffsetMinutes(offset)
                    .LoadTime(start - 60)
                    .LaunchTime(start)
                    .StartTime(start)
                    .Interval(60)
                    .Records(std::move(records))
                    .PowerFailure(what == "--power-failure")
                    .Build();
    } else if (!ReadFile(first[0], bytes)) {
        return nullptr;
    }
    auto memory = DialuxMemory::From(std::move(bytes));
    if (!memory) {
        std::cerr << "simlogger: " << what
                  << " is not the memory of a temperature and humidity logger\n";
        return nullptr;
    }
    auto logger = std::make_unique<DialuxLogger>(*memory);
    logger->SetClock(clock);
    logger->SetLoopback(what == "--loopback");
    return logger;
}

}  // namespace

int main(int argc, char** argv) {
    // A faster pace than the family's own makes a trial readout quicker.
    std::uint32_t baud = 0;
    int arg = 1;
    if (argc >= 4 && std::string(argv[1]) == "--baud") {
        try {
            baud = static_cast<std::uint32_t>(std::stoul(argv[2]));
        } catch (const std::exception&) {
            return Usage();
        }
        if (baud < 300 || baud > 115200) return Usage();
        arg = 3;
    }
    std::unique_ptr<pallix::sim::SimLogger> logger;
    const std::string option = arg < argc ? argv[arg] : "";
    if (option == "--vexo-ferrix" || option == "--optic-ferrix") {
        if (arg + 1 >= argc) return Usage();
        const auto collector = option == "--optic-ferrix" ? pallix::sim::SimCollector::kOpticFerrix
                                                          : pallix::sim::SimCollector::kVexoFerrix;
        logger = MakeFerrix(collector, argv + arg + 1, argv + argc);
        if (!logger) return 2;
    }
    if (option == "--loopback") {
        using Kind = pallix::sim::LoopbackLine::Kind;
        const std::string kind = arg + 2 == argc ? argv[arg + 1] : "";
        if (kind != "good" && kind != "silent" && kind != "garbling") return Usage();
        logger = std::make_unique<pallix::sim::LoopbackLine>(kind == "good"     ? Kind::kGood
                                                             : kind == "silent" ? Kind::kSilent
                                                                                : Kind::kGarbling);
    }
    if (option == "--wagonet") {
        if (arg + 1 >= argc) return Usage();
        std::vector<std::vector<std::uint8_t>> files;
        for (int i = arg + 1; i < argc; ++i)
            if (!ReadFile(argv[i], files.emplace_back())) return 2;
        auto carrier = std::make_unique<pallix::sim::WagonetSim>(std::move(files), 1024);
        if (!baud) baud = carrier->Baud();
        logger = std::move(carrier);
    }
    if (option == "--cressel") {
        logger = MakeCressel(argv + arg + 1, argv + argc);
        if (!logger) return 2;
        if (!baud) baud = pallix::sim::CresselLogger::kBaud;
    }
    if (option == "--dialux") {
        logger = MakeDialux(argv + arg + 1, argv + argc);
        if (!logger) return 2;
        if (!baud) baud = pallix::sim::DialuxLogger::kBaud;
    }
    if (!logger && arg != argc - 1) return Usage();

    if (!logger) {
        std::vector<std::uint8_t> memory;
        if (!ReadFile(argv[arg], memory)) return 2;
        if (const pallix::sim::SimFamily* family = pallix::sim::SimFamilyOf(memory);
            family && !baud)
            baud = family->baud;
        logger = pallix::sim::MakeSimLogger(std::move(memory), FerrixClock());
    }
    if (!baud) baud = 1200;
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
