// The tagged-protocol logger (type 11), a weather-station logger with smart sensors on a
// bus: launch through its own launch dialog, readout into a tagged data file, and a status
// report. It talks through its own packet link instead of a byte-protocol link. Each
// command is one conversation, closed with "I" when the logger keeps or resumes logging
// and "H" when it was or stays stopped.
#pragma once

#include <memory>
#include <string>

#include "devices/Device.h"
#include "devices/QPacketIO.h"

namespace pallix {

class CQPTLogger : public CDevice {
  public:
    // What the readout worker needs.
    class CQPTReadoutThread : public CThreadParam {
      public:
        QPacketIO* link = nullptr;
        int readoutError = 0;
    };

    CQPTLogger();
    ~CQPTLogger() override;

    // The link is made with the device; the factory's port reaches it at each command.
    QPacketIO& GetLink() { return *link_; }
    void SetLink(std::unique_ptr<QPacketIO> link) { link_ = std::move(link); }

    bool Launch() override { return LaunchEx(false); }
    bool Readout() override;
    bool ReportStatus() override { return GetStatusText(); }
    // The byte-protocol steps of a device never apply to this one.
    bool InsertFile() override;
    bool ExtractFile() override;
    bool GetHeaderBlock() override;
    bool Connect() override;
    bool Disconnect(bool stop) override;

    bool LaunchEx(bool useStoredParameters);
    bool GetStatusText();

    // The report of a logger whose status was read: what GetStatusText shows.
    static std::string BuildStatusReport(const TaggedFile& image, std::uint8_t state,
                                         const std::string& battery, std::uint32_t pointer,
                                         std::uint32_t clock,
                                         const std::vector<std::string>& values);
    // "1 Minute 30 Seconds" as the report words an interval.
    static std::string IntervalText(std::uint32_t seconds);

  private:
    // Connect, header and the check of the standard commands; false when the command ends
    // here, true to go on. A logger without the standard commands ends it with success.
    bool BeginConversation(const char* command, bool& goOn);
    bool Fail(int code, bool stopped);
    bool InternalError(const char* operation);

    std::unique_ptr<QPacketIO> link_;
};

unsigned QPTReadoutProc(CThreadParam* param);

}  // namespace pallix
