// A tagged-protocol logger behind the packet link: a weather-station logger with smart
// sensors on a bus. It keeps a tagged memory image ("VEXO" header, directory, user area,
// circular data area), a clock, a state and a battery; it reads and writes its memory for
// the host, describes and reads its bus sensors, counts each launch in its deployment
// number (tag 10), and after a launch logs one bit-packed record of its sensors' readings
// every interval on the clock the line gives it (Idle), round its data area when wrapping
// is on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "sim/PacketLogger.h"

namespace pallix::sim {

// What the logger can be told to get wrong beyond its answers (PacketFaults: silence, a
// refusal or failure of a command, such as "R", a short reply, lateness).
struct TaggedFaults {
    // Every "M" after the first answers this many bytes below the write pointer, as when
    // the memory wrapped during a readout.
    std::uint32_t pointerBack = 0;
    // Every second "Q" leaves out the last sensor on the bus, as a loose plug does.
    bool maskFlickers = false;
};

class TaggedLogger : public PacketLogger {
  public:
    // "O" answers these.
    enum State : std::uint8_t {
        kIdle = 0,  // never launched
        kLogging = 1,
        kStopped = 2,  // by "D"
        kWaitingForButton = 3,
        kFull = 4,  // a memory that does not wrap filled up
        kWaitingForStart = 5,
    };
    // A sensor's raw reading at a tag time; none for a reading that failed.
    using Reading = std::function<std::optional<std::uint32_t>(std::uint32_t tagTime)>;

    static constexpr int kBusSize = 15;
    // Seconds from 1970 to the tags' epoch, 1 January 2000 00:00 UTC.
    static constexpr std::uint32_t kTagTimeEpoch = 946684800;

    // memory: the logger's memory, padded with FF (or cut) to the size in tag 6 when its
    // header names one. The sensors the memory describes go on the bus at addresses 1, 2
    // and so on, with readings that wander slowly round the middle of their range. The
    // clock starts at the present time.
    explicit TaggedLogger(Link link, std::vector<std::uint8_t> memory, PacketFaults faults = {},
                          TaggedFaults taggedFaults = {});

    // The memory size (tag 6 in KB × 1024) a memory's header names; none when the header
    // cannot be read or the size is 0 or past what 24-bit addresses reach.
    static std::optional<std::size_t> MemorySizeOf(std::span<const std::uint8_t> memory);

    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    TaggedFaults& LoggerFaults() { return taggedFaults_; }

    // The bus. A sensor is described by its tags (the data of its tag 39); it is refused
    // (false) at an address outside 1 to 15, without a bit width (tag 32) of 1 to 32, or
    // with a description longer than a reply carries. Without a reading of its own it
    // wanders as the memory's sensors do.
    bool PlugSensor(int address, std::vector<std::uint8_t> description, Reading reading = {});
    void UnplugSensor(int address);
    void SetReading(int address, Reading reading);
    // Bit n set for a sensor at address n.
    std::uint16_t SensorMask() const;

    std::uint8_t GetState() const { return state_; }
    // The clock: seconds since the tags' epoch, running with the line's clock.
    std::uint32_t ClockNow() const;
    void SetClock(std::uint32_t tagTime);
    void SetBattery(std::uint8_t byte) { battery_ = byte; }
    // The button on the logger: starts the logging of a logger waiting for it.
    void PressButton();
    // Where the end pattern begins, as "M" answers it; records written since the launch.
    std::uint32_t WritePointer() const;
    std::uint64_t RecordsWritten() const { return written_; }

    void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) override;

  protected:
    bool Respond(std::uint8_t command, std::span<const std::uint8_t> request,
                 std::vector<std::uint8_t>& reply) override;

  private:
    struct Sensor {
        std::vector<std::uint8_t> description;
        std::uint32_t width = 0;
        Reading reading;
    };
    // A field of the record being logged: the sensor's address and width.
    struct Field {
        int address;
        std::uint32_t width;
    };
    // Where the header keeps what the logger reads and writes; offsets into memory_.
    struct Layout;

    std::optional<Layout> ReadLayout() const;
    // The sensors the memory describes, in record order: their tags 39's data.
    std::vector<std::vector<std::uint8_t>> DescribedSensors(const Layout& layout) const;
    // The data area and the record of the bus as it is now.
    void Arrange(const Layout& layout);
    void FindEnd(const Layout& layout);
    std::uint64_t EndBit() const;
    bool Launch();
    void StartLogging(std::uint32_t firstSample);
    // Ends a launch: its records stay, the data end is kept, the state becomes stopped.
    void StopLogging(State stopped);
    // Writes the records due by the clock.
    void CatchUp();
    void WriteRecord(std::uint32_t tagTime);
    std::uint32_t Raw(int address, std::uint32_t width, bool first, std::uint32_t tagTime) const;
    void TakeReadings();
    // Makes the memory describe the bus when it describes other sensors.
    void DescribeBus(const Layout& layout);
    void PutBits(std::uint64_t at, std::uint32_t value, std::uint32_t width);
    void PutDirectory(std::uint32_t id, std::uint32_t value);
    void CountDeployment(const Layout& layout);
    void PutDataEnd();

    std::vector<std::uint8_t> memory_;
    TaggedFaults taggedFaults_;
    std::array<std::optional<Sensor>, kBusSize + 1> bus_;
    // Readings taken by "C" 0 or by the last record, by address; none until taken.
    std::array<std::optional<std::uint32_t>, kBusSize + 1> readings_{};
    std::uint8_t state_ = kIdle;
    std::uint8_t battery_ = 90;
    std::uint32_t clockBase_ = 0;
    std::optional<std::uint64_t> clockAnchorMs_;
    int pointersAnswered_ = 0;
    int masksAnswered_ = 0;
    // The logging in progress: the data area in bits from the start of memory, the
    // record's fields, the records written and when the next is due (or the delayed
    // start).
    std::uint64_t areaStart_ = 0;
    std::uint64_t areaBits_ = 0;
    std::vector<Field> fields_;
    std::uint32_t recordWidth_ = 0;
    bool wrap_ = false;
    std::uint32_t interval_ = 1;
    std::uint64_t written_ = 0;
    std::uint32_t nextRecord_ = 0;
};

}  // namespace pallix::sim
