/*
 * Reads the files of a Wagonet over a serial port and hands them out as datafiles. Readout sets up
 * the port and runs WagonetReadoutProc behind the thread dialog; there Exchange goes through
 * start, device ID, file count and then the files. Failures travel as exceptions: Stop ends the
 * readout, Attempt only the current try at a file. The worker leaves its outcome in the shared
 * parameter, and Readout takes the file count from it only after a complete exchange, which is
 * what lets CreateDatafile return anything.
 */
#include "devices/Wagonet.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include "devices/Crc32.h"
#include "devices/DeviceUi.h"
#include "devices/RS232Port.h"
#include "platform/Clock.h"
#include "platform/PrintfText.h"

namespace pallix {

namespace {

// Why an exchange stopped: with its text, or without one when the user cancelled.
struct Stop {
    std::string text;
};

class Exchange {
  public:
    explicit Exchange(CWagonet::CReadoutThreadParam& param) : param_(param), port_(*param.port) {}

    void Run() {
        EnableCancel();
        Status("Sending START Command...");
        Send(CWagonet::kStart, kWagonetNotFound);
        Status("Getting device ID...");
        std::uint8_t id[4];
        ReadExactly(id, 4);
        if (!std::equal(id, id + 4, CWagonet::kDeviceId)) throw Stop{kWagonetNotFound};
        Status("Found Wagonet...");
        StopIfCancelled();
        Status("Sending ID ACK...");
        Send(CWagonet::kAck, "Error sending ID ACK!");
        Status("Retrieving File Count...");
        const std::uint32_t count = ReadNumber();
        StopIfCancelled();
        Status("Sending File Count ACK...");
        Send(CWagonet::kAck, "Error sending FILECOUNT ACK!");
        Status(platform::PrintfText("Reading %lu files...", static_cast<unsigned long>(count)));
        if (ThreadProgress* dialog = param_.GetDialog())
            dialog->SetProgressRange(0,
                                     static_cast<int>(std::min<std::uint32_t>(count, 0x7FFFFFFF)));
        int failures = 0;
        // file advances only after a success, so a failed one is read again under the same number.
        // failures counts failures in a row: a good file sets it back to 0, and reaching kAttempts
        // ends the readout.
        for (std::uint32_t file = 0; file < count;) {
            Status(
                platform::PrintfText("Reading Datafile%lu...", static_cast<unsigned long>(file)));
            // Only Attempt is caught here; a Stop thrown inside ReadFile, for a cancel or for lack
            // of memory, passes on to WagonetReadoutProc.
            try {
                ReadFile();
            } catch (const Attempt& failed) {
                param_.errorText = failed.text;
                if (++failures == CWagonet::kAttempts) throw Stop{kWagonetReadError};
                Status(platform::PrintfText("Error Reading Datafile%lu...",
                                            static_cast<unsigned long>(file)));
                continue;
            }
            failures = 0;
            param_.errorText.clear();
            ++file;
            if (ThreadProgress* dialog = param_.GetDialog())
                dialog->SetProgressPos(static_cast<int>(file));
        }
        StopIfCancelled();
        // From here the user can no longer cancel: the carrier is about to be told that the
        // readout is complete.
        if (ThreadProgress* dialog = param_.GetDialog()) dialog->DisableCancel();
        Send(CWagonet::kAck, "Error sending COMPL ACK!");
        param_.fileCount = count;
    }

  private:
    // One file's attempt failed with its text; the file is asked for again.
    struct Attempt {
        std::string text;
    };

    // Reads the size, then blocks of length, bytes and CRC, acknowledging each block, until the
    // received bytes equal the size. The buffer is local, so a failed attempt leaves nothing
    // behind in the parameter's files.
    void ReadFile() {
        // The last file's end acknowledgement may still be on its way out.
        port_.PurgeInput();
        const std::uint32_t size = ReadNumberOr<Attempt>();
        StopIfCancelled();
        SendOr<Attempt>(CWagonet::kAck, "Error sending FILESIZE ACK!");
        if (size > CWagonet::kLargestFile) throw Attempt{kWagonetNoBuffer};
        // The file's bytes as they come: a size or a block length announced takes no
        // memory before its bytes have come.
        std::vector<std::uint8_t> buffer;
        // Stays at or below size, so size - received below cannot wrap, while received + length
        // could. With size 1000 and 900 received, a length of 200 exceeds the 100 left and fails
        // the attempt.
        std::uint32_t received = 0;
        std::uint32_t crc = 0;
        std::uint32_t length = ReadNumberOr<Attempt>();
        for (;;) {
            // A length of 0 brings neither bytes nor a CRC but is still acknowledged. An empty
            // file is size 0 and length 0, and ends after one round with an empty buffer.
            if (length != 0) {
                // A block that would pass the announced size cannot be the file's.
                if (length > size - received) throw Attempt{kWagonetReadError};
                try {
                    AppendExactlyOr<Attempt>(buffer, length);
                } catch (const std::bad_alloc&) {
                    throw Stop{kWagonetNoBuffer};
                }
                const std::uint32_t blockCrc = ReadNumberOr<Attempt>();
                // The CRC runs on from block to block and covers the file from its first byte.
                // received does not yet include this block, so it is the offset at which the new
                // bytes start.
                crc = UpdateCrc32(crc, buffer.data() + received, length);
                if (crc != blockCrc) throw Attempt{kWagonetCrcFailed};
                Status(platform::PrintfText("Received %lu bytes from port",
                                            static_cast<unsigned long>(received)));
                received += length;
            }
            StopIfCancelled();
            SendOr<Attempt>(CWagonet::kAck, "Error sending BLOCK/DATA/CRC ACK!");
            if (received == size) {
                StopIfCancelled();
                SendOr<Attempt>(CWagonet::kAck, "Error sending ENDFILE ACK!");
                // Stored only once the end acknowledgement has gone out: stored earlier, a failed
                // send would have the file read again and kept twice.
                param_.files->push_back(std::move(buffer));
                Status(platform::PrintfText("File received: %lu Bytes",
                                            static_cast<unsigned long>(received)));
                return;
            }
            length = ReadNumberOr<Attempt>();
        }
    }

    // Reads count bytes, handing each to take; a byte that does not come within the gap,
    // or all of them within the read's time, fails with the read's text.
    template <class Take>
    bool TryRead(std::size_t count, std::string& failure, Take take) {
        platform::Clock& clock = platform::CurrentClock();
        // The deadline covers the whole read, so bytes that each come within the gap still fail
        // once kReadMs has passed. A late byte is not handed to take, but those before it have
        // been.
        const std::uint64_t deadline = clock.NowMs() + CWagonet::kReadMs;
        for (std::size_t i = 0; i < count; ++i) {
            // The whole time for the first byte, the gap for each after it.
            port_.SetTimeout(i == 0 ? CWagonet::kReadMs : CWagonet::kByteGapMs);
            const int byte = port_.ReadByte();
            if (byte < 0 || clock.NowMs() > deadline) {
                failure = port_.IsOpen() ? kWagonetTimedOut : kWagonetReadError;
                return false;
            }
            take(static_cast<std::uint8_t>(byte));
        }
        return true;
    }
    bool TryRead(std::uint8_t* bytes, std::size_t count, std::string& failure) {
        return TryRead(count, failure, [&bytes](std::uint8_t byte) { *bytes++ = byte; });
    }
    void ReadExactly(std::uint8_t* bytes, std::size_t count) {
        std::string failure;
        if (!TryRead(bytes, count, failure)) throw Stop{failure};
    }
    std::uint32_t ReadNumber() {
        std::uint8_t b[4];
        ReadExactly(b, 4);
        // Most significant byte first: 00 00 01 2C gives 1 * 256 + 44 = 300. Widening before the
        // shift keeps a high first byte out of an int's sign bit.
        return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 |
               b[3];
    }
    template <class Failure>
    void ReadExactlyOr(std::uint8_t* bytes, std::size_t count) {
        std::string failure;
        if (!TryRead(bytes, count, failure)) throw Failure{failure};
    }
    // Reads count bytes onto the end of buffer, which grows only by the bytes that came.
    template <class Failure>
    void AppendExactlyOr(std::vector<std::uint8_t>& buffer, std::size_t count) {
        std::string failure;
        if (!TryRead(count, failure, [&buffer](std::uint8_t byte) { buffer.push_back(byte); }))
            throw Failure{failure};
    }
    template <class Failure>
    std::uint32_t ReadNumberOr() {
        std::uint8_t b[4];
        ReadExactlyOr<Failure>(b, 4);
        return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 |
               b[3];
    }
    void Send(std::uint8_t byte, const char* failure) { SendOr<Stop>(byte, failure); }
    // Failure picks how far an error reaches: Attempt has the file tried again, Stop ends the
    // readout.
    template <class Failure>
    void SendOr(std::uint8_t byte, const char* failure) {
        std::uint32_t count = 1;
        // count comes back as the number of bytes written, so a call that reports success but
        // wrote nothing fails too.
        if (port_.Write(count, &byte) != IOPort::kOk || count != 1) throw Failure{failure};
    }
    void StopIfCancelled() const {
        if (param_.IsCancelRequested()) throw Stop{};
    }
    void Status(const std::string& text) const {
        if (ThreadProgress* dialog = param_.GetDialog()) dialog->SetStatusText(text);
    }
    void EnableCancel() const {
        if (ThreadProgress* dialog = param_.GetDialog()) dialog->EnableCancel();
    }

    CWagonet::CReadoutThreadParam& param_;
    IOPort& port_;
};

}  // namespace

// Turns the way the exchange ended into a result: 1 when complete, 0 when it threw. A cancel's
// Stop has no text and leaves errorText as it stands; a standard exception gets the general text.
unsigned WagonetReadoutProc(CThreadParam* threadParam) {
    auto& param = static_cast<CWagonet::CReadoutThreadParam&>(*threadParam);
    try {
        Exchange(param).Run();
    } catch (const Stop& stop) {
        if (!stop.text.empty()) param.errorText = stop.text;
        param.Finish(0);
        return 0;
    } catch (const std::exception&) {
        param.errorText = kWagonetGeneralFailure;
        param.Finish(0);
        return 0;
    }
    param.Finish(1);
    return 1;
}

CWagonet::CWagonet(std::unique_ptr<IOPort> port)
    : port_(port ? std::move(port) : RS232Port::Create()) {}

CWagonet::~CWagonet() = default;

bool CWagonet::Readout(int port) {
    DeviceUi& ui = CurrentDeviceUi();
    const std::string name = platform::PrintfText("COM%d", port);
    if (port_->Open(port, 8192, 8192) != IOPort::kOk) {
        ui.ShowMessageBox("Could not open " + name + "!", "", MessageKind::kInformation);
        return false;
    }
    // The carrier holds our output back through CTS; a write it never takes fails in time.
    if (port_->SetParams(kBaud, 8, 0, 1) != IOPort::kOk ||
        port_->SetHardwareFlowControl(true) != IOPort::kOk) {
        ui.ShowMessageBox("Could not configure " + name + "!", "", MessageKind::kInformation);
        port_->Close();
        return false;
    }
    const std::uint32_t writeTimeout = port_->GetWriteTimeout();
    port_->SetWriteTimeout(kWriteMs);
    port_->Purge();
    ThreadDlgTexts texts;
    texts.title = kWagonetTitle;
    texts.description = platform::PrintfText(kWagonetReading, port);
    texts.status = kWagonetLooking;
    // A new readout drops the last one's files.
    files_.clear();
    fileCount_ = 0;
    // The worker works through these pointers and on param itself, which lives on this stack, so
    // it must be done with them when RunThreadDlg returns.
    CReadoutThreadParam param;
    param.port = port_.get();
    param.files = &files_;
    const int result = ui.RunThreadDlg(WagonetReadoutProc, param, true, texts);
    port_->SetHardwareFlowControl(false);
    port_->SetWriteTimeout(writeTimeout);
    port_->Close();
    if (result != kThreadDlgOk) return false;
    if (!param.errorText.empty()) {
        ui.ShowMessageBox(param.errorText, "", MessageKind::kInformation);
        return false;
    }
    // A cancel can end the worker with result 0 and no text; that returns false without a message.
    if (param.GetResult() != 1) return false;
    fileCount_ = param.fileCount;
    return true;
}

// Both limits matter: after a readout that broke off, files_ can hold the files received so far,
// but fileCount_ is still 0, so even index 0 gives null.
std::unique_ptr<CLoggerDatafile> CWagonet::CreateDatafile(int index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= fileCount_ ||
        static_cast<std::size_t>(index) >= files_.size())
        return nullptr;
    auto datafile = std::make_unique<CLoggerDatafile>();
    datafile->SetFromBytes(files_[static_cast<std::size_t>(index)]);
    return datafile;
}

}  // namespace pallix
