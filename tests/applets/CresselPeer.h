// A minimal water-temperature logger line for the command layer's tests, written from the
// frame layouts: loggers that take command frames and answer them. A broadcast "@" is
// answered by the first logger not silenced; an "@" to its own number silences a logger
// until a broadcast "I". A script may answer any request instead.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/SimLogger.h"

namespace pallix::applets::test {

class CresselPeer : public sim::SimLogger {
  public:
    struct Request {
        std::uint32_t serial;
        std::uint8_t sequence;
        std::string command;  // letter and arguments
    };
    // A reply frame as it goes on the wire, or nothing for silence.
    using Script = std::function<std::optional<std::string>(const Request&)>;

    std::uint32_t Baud() const override { return 57600; }
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;

    // The reply of logger serial to request: escaped, checked and framed.
    static std::string Reply(std::uint32_t serial, const Request& request,
                             const std::string& payload);
    static std::string Refusal(std::uint32_t serial, const Request& request, std::uint8_t code);
    // Frames body (escapes removed) as the link holds it: start, body, check, end.
    static std::string HeldFrame(const std::string& body);
    // What the loggers answer without a script.
    std::optional<std::string> Answer(const Request& request);

    std::vector<std::uint32_t> loggers{0x01020304};
    // False: loggers answer every broadcast "@", silenced or not.
    bool honourSilence = true;
    // The 40-byte description a memory read at 64 gives, zero-filled.
    std::string description = "Pond sensor";
    Script script;
    std::vector<Request> requests;

  private:
    std::set<std::uint32_t> silenced_;
    std::string frame_;
    bool inFrame_ = false;
    bool escape_ = false;
};

}  // namespace pallix::applets::test
