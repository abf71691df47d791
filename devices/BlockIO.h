// What the links of the byte-protocol loggers (classic, optical Lurkit, time-stamp,
// multichannel) share. The header is the memory's first 256-byte block. A readout moves the
// memory one byte per call in 256-byte blocks: the first comes from the header copy, each
// later one is asked for when the one before is used up, and an unwrapped memory ends at
// its end mark, the rest of that block taken off the line. A launch writes a run of header
// bytes back, each echoed. Each dialect words the requests and the replies.
#pragma once

#include <cstdint>
#include <memory>

#include "devices/LoggerIO.h"
#include "platform/LocalTime.h"

namespace pallix {

class BlockIO : public LoggerIO {
  public:
    // The letters every dialect gives the same meaning.
    static constexpr std::uint8_t kWake = 'D';
    static constexpr std::uint8_t kIdentify = 'A';
    static constexpr std::uint8_t kBeginHeader = 'B';
    static constexpr std::uint8_t kNextBlock = 'E';
    static constexpr std::uint8_t kFinishLaunch = 'F';
    static constexpr std::uint8_t kSleep = 'H';
    static constexpr std::uint32_t kBlockSize = 256;

    // Wakes the logger and makes the image for it; after a failure the port is free.
    int Connect() override;
    int BeginReadout() override;
    int ReadoutNext() override;
    int ReadoutNextRaw() override;
    // Prepares the image's launch fields for a start mode seconds from now and opens the
    // header write.
    int BeginLaunch(int mode) override;
    int LaunchNext() override;

    // A header byte of a launch, checked against its echo.
    virtual int SendEchoed(std::uint8_t byte) = 0;

  protected:
    // What follows every block on the line, and when the last block's close is read.
    enum class BlockEnd {
        // Nothing: the next block is asked for at once.
        kBare,
        // A closing 0xFF, read before the end mark in the last block is taken.
        kClosedThenMark,
        // A closing 0xFF, read after the end mark in the last block is taken.
        kMarkThenClosed,
    };
    // The header bytes a launch writes: first to first + count - 1.
    struct HeaderWrite {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    static constexpr std::uint32_t kLaunchTimeout = 1000;
    // The longest a logger takes to answer a status or live request: the dialogs ask once
    // a second, and a logger measuring may take longer than one poll.
    static constexpr std::uint32_t kWhenReadyLimitMs = 1500;
    // The gap that ends such an answer.
    static constexpr std::uint32_t kAnswerPause = 50;

    // A port made by RS232Port::Create, or the one given.
    BlockIO(std::unique_ptr<IOPort> port, BlockEnd blockEnd, HeaderWrite launch);

    // Everything Connect does, the port left as it is on a failure.
    virtual int WakeAndIdentify() = 0;
    // The image's 256-byte header copy, where the header block goes and the launch's bytes
    // come from; null without an image of the link's family.
    virtual std::uint8_t* HeaderCopy() const = 0;
    virtual bool HeaderChecksumMatches() const = 0;
    // The header block is in the header copy, its type and checksum checked.
    virtual int AcceptHeader() = 0;
    // Whether a byte ends the data at position p, and the image's wrap state.
    virtual bool IsEndMark(std::uint32_t p, std::uint8_t byte) const = 0;
    virtual bool IsImageWrapped() const = 0;
    virtual void SetImageWrapIndex(std::uint32_t p) = 0;
    virtual void PrepareImageLaunch(std::int16_t seconds, platform::CalTime now) = 0;
    // Asks for the block that starts at position p, the close of the one before already
    // read; 0 or the code of the step that failed.
    virtual int RequestBlock(std::uint32_t p) = 0;
    // Sees every byte the readout moves, the header block's too.
    virtual void TakeByte(std::uint32_t p, std::uint8_t byte) {}
    // The launch fields for a start seconds from now.
    virtual void PrepareLaunch(std::int16_t seconds) { PrepareImageLaunch(seconds, Now()); }
    // Opens the write of count header bytes.
    virtual int OpenHeaderWrite(std::uint8_t count) = 0;

    // Reads the header block that was asked for, with its close, and takes it as the header.
    int ReadHeaderBlock();
    // Takes what is left of a block on its way off the line: true when one was on its way
    // and all of it came.
    bool TakeRestOfBlock();
    // A new connection has no block on its way.
    void ForgetBlock() { blockOnWire_ = false; }
    // A request answered when the logger is ready (a status, a live reading) has just
    // gone out, owing an answer of so many bytes; bytes of such answers were taken.
    void AskedWhenReady(std::uint32_t answerBytes);
    void TookWhenReadyBytes(std::uint32_t count);
    // Before a transfer's first request: the answers still owed to such requests, up to
    // the longest a logger may take, so that none lands among the transfer's bytes.
    void AwaitWhenReadyAnswer();

  private:
    // Moves the byte at the current position; 0 or the code of the step that failed.
    int MoveByte(bool applyEndRules);
    int StartBlock(std::uint32_t p);
    int ReadBlockClose();
    bool DiscardRestOfBlock();

    BlockEnd blockEnd_;
    HeaderWrite launch_;
    std::uint16_t blockCountdown_ = 0;
    // The current block was asked for and its bytes or its close are still due.
    bool blockOnWire_ = false;
    // The bytes still owed by requests answered when ready, and when the last went out
    // (port time).
    std::uint32_t owedBytes_ = 0;
    std::uint64_t lastAskedAt_ = 0;
};

// The hooks a link answers from its image alone: File keeps the header copy, its checksum,
// the wrap state and the launch fields under the same names in every family.
template <class Link, class File>
class BlockFileIO : public Link {
  protected:
    using Link::Link;

    File* FamilyImage() const { return dynamic_cast<File*>(this->image_.get()); }

    std::uint8_t* HeaderCopy() const override {
        File* image = FamilyImage();
        return image ? image->GetHeader() : nullptr;
    }
    bool HeaderChecksumMatches() const override {
        const File& image = *FamilyImage();
        return image.GetStoredChecksum() == static_cast<std::uint16_t>(image.ComputeChecksum());
    }
    bool IsImageWrapped() const override { return FamilyImage()->IsWrapped(); }
    void SetImageWrapIndex(std::uint32_t p) override { FamilyImage()->SetWrapIndex(p); }
    void PrepareImageLaunch(std::int16_t seconds, platform::CalTime now) override {
        File& image = *FamilyImage();
        image.PrepareLaunchAt(seconds, now);
        // A readout reads the launch time against the daylight state at the start, so it is
        // stored that way, also for a start on the other side of a daylight-saving change.
        const platform::CalTime start = image.GetLaunchTime();
        image.AdjustTimeBase(start);
        image.SetLaunchTime(start);
    }
};

}  // namespace pallix
