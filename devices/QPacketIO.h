// The link object of the tagged-protocol logger: it opens its COM port, finds whether
// the logger answers on the cable or through the infrared adapter, identifies it, and
// offers the logger's commands (memory, clock, state, battery, sensors) over the current
// packet link. It reads the logger's memory into a tagged memory image for launch,
// status and readout, and writes a launch back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/TaggedFile.h"
#include "devices/IOPort.h"

namespace pallix {

class LXLite;

class QPacketIO {
  public:
    // Command letters.
    static constexpr std::uint8_t kIdentify = 'A';
    static constexpr std::uint8_t kResume = 'I';
    static constexpr std::uint8_t kWake = '@';
    static constexpr std::uint8_t kReadMemory = 'E';
    static constexpr std::uint8_t kWriteMemory = 'B';
    static constexpr std::uint8_t kSetClock = 'L';
    static constexpr std::uint8_t kClockSet = 'F';
    static constexpr std::uint8_t kStop = 'D';
    static constexpr std::uint8_t kEndStopped = 'H';
    static constexpr std::uint8_t kState = 'O';
    static constexpr std::uint8_t kMemoryPointer = 'M';
    static constexpr std::uint8_t kClock = 'K';
    static constexpr std::uint8_t kBattery = 'G';
    static constexpr std::uint8_t kReading = 'C';
    static constexpr std::uint8_t kSensorInfo = 'P';
    static constexpr std::uint8_t kSensorMask = 'Q';
    static constexpr std::uint8_t kRescan = 'R';

    // What "O" answers.
    enum LoggerState : std::uint8_t {
        kStateIdle = 0,
        kStateLogging = 1,
        kStateStopped = 2,  // by "D"
        kStateWaitingForButton = 3,
        kStateFull = 4,
        kStateWaitingForStart = 5,
    };

    static constexpr std::uint32_t kChunk = 256;
    static constexpr std::uint32_t kPage = 16;
    static constexpr std::uint32_t kHeaderBytes = 512;
    // Each readout step works this long, then returns for the progress dialog.
    static constexpr std::uint32_t kSliceMs = 250;
    // The highest bus address of a sensor.
    static constexpr int kMaxSensors = 15;

    // The port is made by RS232Port::Create unless one is given (tests).
    explicit QPacketIO(std::unique_ptr<IOPort> port = nullptr);
    virtual ~QPacketIO();
    QPacketIO(const QPacketIO&) = delete;
    QPacketIO& operator=(const QPacketIO&) = delete;

    void SetPortNumber(int port) { portNumber_ = port; }
    int GetPortNumber() const { return portNumber_; }
    IOPort& GetPort() { return *port_; }

    // Opens the port, finds the link the logger answers on and identifies it: 0 or a code.
    int Connect();
    // Checks the reply of "A" and makes a new empty image: 0, 1129 or 1005.
    int Identify(const std::uint8_t* reply, std::size_t length);
    int ReadHeader();
    int ReadSensorArea();
    int ReadMemory(std::uint32_t start, std::uint32_t end, std::uint8_t* destination);
    int WriteMemory(std::uint32_t start, std::uint32_t end, const std::uint8_t* source);
    int WriteLaunch();
    int SetClock();
    int StopLogging();
    int EndResume();
    int EndStopped();
    int GetState(std::uint8_t& state);
    int GetMemoryPointer(std::uint32_t& address);
    // Tag time: seconds since 2000-01-01 00:00 UTC.
    int GetClock(std::uint32_t& tagTime);
    int GetBatteryByte(std::uint8_t& battery);
    int GetBatteryText(std::string& text);
    // The presence mask: bit n set when bus address n (1 to 15) holds a sensor.
    int GetSensorMask(std::uint16_t& mask);
    int Rescan();
    // Asks every sensor to take a new reading.
    int TriggerReadings();
    // The current reading of the sensor at a bus address, converted by its descriptor (in
    // its alternate unit when asked); valid is false while the sensor has none yet.
    int ReadSensorValue(int address, const LXLite& sensor, bool& valid, double& value,
                        bool alternate = false);
    // The description of the sensor at a bus address; an empty address leaves the sensor as
    // it was.
    int ReadSensorInfo(int address, LXLite& sensor);
    // Launched: logging, or waiting for its button or its delayed start. A logger stopped
    // by "D" or by a full memory is not.
    static bool IsLogging(std::uint8_t state) {
        return state == kStateLogging || state == kStateWaitingForButton ||
               state == kStateWaitingForStart;
    }

    // The image moves out to its users and back.
    std::unique_ptr<TaggedFile> TakeImage() { return std::move(image_); }
    void SetImage(std::unique_ptr<TaggedFile> image) { image_ = std::move(image); }
    TaggedFile* GetImage() const { return image_.get(); }

    int BeginReadout();
    int ReadoutNext();
    int EndReadout();
    std::uint32_t GetBytesLeft() const { return bytesLeft_; }

    // The identity the logger gave: family, model, a spare byte and the header kind.
    const std::array<std::uint8_t, 4>& GetIdentity() const { return identity_; }

  protected:
    // Sends a command with its data through the current packet link; the reply's data are
    // in reply_ and replyLength_.
    virtual int Transact(std::uint8_t command, const std::uint8_t* data, std::uint16_t length);
    // What a command's reply holds, for a link that answers without the wire.
    void SetReply(const std::uint8_t* data, std::size_t length);

  private:
    // Memory from 0 to the user area's end, into the image.
    int ReadUserAreaBytes();
    int ReadoutWrapped();
    int ReadoutRecords();
    // The chunk of logger memory at address, up to limit, copied into the image.
    int ReadChunkIntoImage(std::uint32_t address, std::uint32_t limit);

    std::unique_ptr<IOPort> port_;
    int portNumber_ = 1;
    std::array<std::uint8_t, 4> identity_{};
    std::unique_ptr<TaggedFile> image_;
    std::vector<std::uint8_t> reply_;
    std::size_t replyLength_ = 0;
    std::uint32_t bytesLeft_ = 0;

    // The readout's state.
    std::uint32_t memorySize_ = 0;
    std::uint32_t dataStart_ = 0;
    std::uint32_t address_ = 0;
    std::uint32_t blockStart_ = 0;
    std::uint32_t blockEnd_ = 0;
    std::uint32_t bitOffset_ = 0;
    std::uint32_t endEstimate_ = 0;
    std::uint32_t pointerAtStart_ = 0;
    std::uint32_t writePointer_ = 0;
    bool logging_ = false;
    bool wrapped_ = false;
    int phase_ = 0;
    bool readoutDone_ = false;
};

}  // namespace pallix
