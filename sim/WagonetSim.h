// A simulated handheld carrier holding data files: it answers the host's start byte with
// its id, then gives the file count and each file's size and blocks of a chosen size, each
// followed by the CRC-32 running over the file. A block left unacknowledged for a second
// makes it offer that file again from its size. Faults on request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimLogger.h"

namespace pallix::sim {

struct WagonetFaults {
    bool silent = false;
    // Another four-byte id.
    std::optional<std::string> id{};
    // The first badCrcs blocks sent carry a wrong CRC.
    int badCrcs = 0;
    // Each file's first block carries a wrong CRC the first time it is sent.
    bool badFirstBlockOfEachFile = false;
    // A length of 0 before each file's first block.
    bool emptyBlockFirst = false;
    // The first block of the first file stops after this many bytes.
    std::optional<std::uint32_t> shortBlock{};
    // The first file's first block announces more bytes than the file has left.
    bool lengthPastSize = false;
    // The size announced for every file.
    std::optional<std::uint32_t> size{};
};

class WagonetSim : public SimLogger {
  public:
    static constexpr std::uint64_t kResendMs = 1000;
    // A handheld takes a moment to open its next file.
    static constexpr std::uint64_t kNextFileMs = 50;

    WagonetSim(std::vector<std::vector<std::uint8_t>> files, std::uint32_t blockSize,
               WagonetFaults faults = {});

    std::uint32_t Baud() const override { return 57600; }
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) override;

    // Acknowledgements heard, and whether the host acknowledged the last file's end and
    // the whole readout.
    int Acks() const { return acks_; }
    bool Completed() const { return completed_; }
    int FileOffers() const { return offers_; }

  private:
    enum class State { kIdle, kIdAck, kCountAck, kNextFile, kSizeAck, kBlockAck, kEndAck, kDone };

    void OfferFile(std::vector<std::uint8_t>& answer);
    void SendBlock(std::vector<std::uint8_t>& answer);
    static void Put(std::vector<std::uint8_t>& answer, std::uint32_t value);

    std::vector<std::vector<std::uint8_t>> files_;
    std::uint32_t blockSize_;
    WagonetFaults faults_;
    State state_ = State::kIdle;
    std::size_t file_ = 0;
    std::uint32_t sent_ = 0;
    std::uint32_t crc_ = 0;
    bool emptySent_ = false;
    // Files up to this one have sent their spoiled first block.
    std::size_t spoiledFiles_ = 0;
    std::uint64_t nowMs_ = 0;
    std::uint64_t blockAt_ = 0;
    std::uint64_t nextFileAt_ = 0;
    int acks_ = 0;
    int offers_ = 0;
    bool completed_ = false;
};

}  // namespace pallix::sim
