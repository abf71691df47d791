// Writes the sample data files that a trial run of Pallix starts with: one logger of each
// family the program opens, with a few days of plausible readings.
//   make_samples FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TimeStampImage.h"

using pallix::test::ClassicImage;
using pallix::test::TimeStampImage;
using pallix::test::WeatherProgram;

namespace {

// 2026-11-02 08:00 by the logger's clock (its seconds count from 1980).
constexpr std::uint32_t kLaunch = 1478073600;

// A daily swing with weather on top, raw 30 to 200.
std::vector<std::uint8_t> Days(int count, double perDay, double phase) {
    std::vector<std::uint8_t> raw;
    for (int i = 0; i < count; ++i) {
        const double day = 2 * M_PI * i / perDay;
        const double value =
            110 + 45 * std::sin(day + phase) + 12 * std::sin(day / 3.7) + 4 * std::sin(i * 0.9);
        raw.push_back(static_cast<std::uint8_t>(std::clamp(value, 30.0, 200.0)));
    }
    return raw;
}

bool Write(const std::string& folder, const char* name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder + "/" + name;
    if (pallix::platform::WriteFileAtomically(path, bytes)) return true;
    std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;

    ClassicImage cooler(1, 1);
    cooler.Serial(310457)
        .Model("Vexo 8K")
        .Description("Walk-in cooler")
        .Program(WeatherProgram(false));
    // Every 10 minutes (stored in half seconds) for about four days.
    cooler.StoredInterval(1200).LaunchSeconds(kLaunch).Samples(Days(600, 144, 0));
    ok &= Write(folder, "Walk-in cooler.dtf", cooler.Build());

    ClassicImage greenhouse(2, 1);
    greenhouse.Serial(522108)
        .Model("Lurkit 8K")
        .Description("Greenhouse east")
        .Program(WeatherProgram(true));
    greenhouse.StoredInterval(1800).LaunchSeconds(kLaunch).Alarms(170, 60);
    greenhouse.Samples(Days(700, 96, 1.2));
    ok &= Write(folder, "Greenhouse east.dtf", greenhouse.Build());

    TimeStampImage door(6, 0);
    door.Serial(600311).Model("M29 State").Description("Loading dock door").LaunchSeconds(kLaunch);
    door.OpenText("Open").CloseText("Shut");
    std::vector<std::uint32_t> openings{TimeStampImage::Record(0, false)};
    std::uint32_t ticks = 0;
    for (int k = 1; k <= 40; ++k) {
        ticks += 900 + static_cast<std::uint32_t>((k * 7919) % 5400);
        openings.push_back(TimeStampImage::Record(ticks, k % 2 == 1));
    }
    door.Records(openings);
    ok &= Write(folder, "Loading dock door.dtf", door.Build());

    TimeStampImage rain(7, 0);
    rain.Serial(700482).Model("M29 Event").Description("Rain gauge north").LaunchSeconds(kLaunch);
    rain.EventName("Rain").EventValue(0.01f);
    std::vector<std::uint32_t> tips{TimeStampImage::Record(0, false)};
    ticks = 20000;
    for (int k = 1; k <= 120; ++k) {
        ticks += 60 + static_cast<std::uint32_t>((k * 104729) % 1500) + (k % 30 == 0 ? 40000 : 0);
        tips.push_back(TimeStampImage::Record(ticks, true));
    }
    rain.Records(tips);
    ok &= Write(folder, "Rain gauge north.dtf", rain.Build());
    // Four ports every 10 minutes for two days: a thermistor on port 1, humidity, a voltage
    // and a 4-20 mA input.
    pallix::test::PlusImage plant;
    plant.Serial(810233).Description("Plant room").SelectSensorFlags(0b0001).SensorCode(0, 0x88);
    std::vector<std::vector<std::uint8_t>> records;
    for (int i = 0; i < 288; ++i) {
        const double day = 2 * M_PI * i / 144;
        const auto at = [&](double mid, double swing, double phase) {
            return static_cast<std::uint8_t>(mid + swing * std::sin(day + phase) +
                                             3 * std::sin(i * 0.7 + phase));
        };
        records.push_back({at(115, 12, 0), at(160, 50, 2), at(128, 60, 1), at(128, 80, 4)});
    }
    plant.Interval(1200).LaunchSeconds(kLaunch).Records(records);
    ok &= Write(folder, "Plant room.dtf", plant.Build());

    // A tagged weather logger every 10 minutes for two days: temperature and humidity on
    // the roof, so that the dew point can be shown too; launched in Eastern time. Its 64 KB
    // hold records at every interval its launch offers; the file ends after its data, as a
    // readout saves it.
    pallix::test::TaggedSensor temperature;
    temperature.serial = 904417;
    temperature.position = 1;
    const pallix::test::TaggedSensor humidity = pallix::test::HumiditySensor(904417, 2);
    pallix::test::TaggedImage station;
    station.Serial(904417).ProductName("Weather Station").PartNumber("W12-002").MemoryKB(64);
    station.Deployment(3).Description("Roof weather station").Interval(600);
    // What a simulated logger serving the file needs to be launched and read out.
    station.StatusSupport(3).ButtonStart(0).DataEndPointer();
    station.FirstSampleTime(pallix::test::TaggedImage::TagTime(2026, 11, 2, 13, 0, 0));
    station.TimeZone(-300).Sensors({temperature, humidity});
    station.SensorLocation(904417, 1, "Roof").SensorLocation(904417, 2, "Roof");
    station.Notes("Mounted on the north mast.\nCleaned the radiation shield on the 2nd.");
    // Room for longer notes at the next launch, and tag 265 so that Get Status reads them.
    station.TagNumber(265, 1, 1).DataStart(station.UserAreaStart() + 512);
    std::vector<pallix::test::TaggedImage::Record> weather;
    for (int i = 0; i < 288; ++i) {
        const double day = 2 * M_PI * i / 144;
        const double celsius = 8 + 6 * std::sin(day - 1.9) + 1.5 * std::sin(i * 0.31);
        const double rh = 70 - 20 * std::sin(day - 1.9) + 4 * std::sin(i * 0.17);
        weather.push_back({static_cast<std::uint32_t>((celsius + 40) / 125 * 4096),
                           static_cast<std::uint32_t>(rh / 100 * 1024)});
    }
    station.Records(weather).ReadoutCut();
    ok &= Write(folder, "Roof weather station.dtf", station.Build());
    return ok ? 0 : 1;
}
