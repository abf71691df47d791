// The classic dialect's wake-up and identification, spoken by the classic link when it
// connects and by the identification probe. The two keep the pacing and limits each was
// given, which the loggers in the field answer to, and differ in nothing else.
#pragma once

#include <array>
#include <cstdint>

#include "devices/IOPort.h"

namespace pallix {

enum class ClassicWake {
    // The link: up to 60 echo rounds, a pause after each echo, and a settled line before
    // the second check byte.
    kConnect,
    // The probe: a leading wake-up byte, up to 260 rounds with a pause before each read,
    // a loop-back line refused, and no byte may follow the answer.
    kProbe,
};

inline constexpr std::uint8_t kClassicWake = 'D';
inline constexpr std::uint8_t kClassicIdentify = 'A';
// Every command the dialect writes is followed by this pause, in milliseconds.
inline constexpr std::uint32_t kClassicCommandPause = 30;
// The identification probe counts echoes up to this many rounds in either dialect, and
// more than kLoopBackEchoes in a row is a line that returns what it is sent.
inline constexpr int kProbeEchoRounds = 260;
inline constexpr int kLoopBackEchoes = 256;

// Writes a command and pauses after it.
void SendClassicCommand(IOPort& port, std::uint8_t command);

// Wakes the logger and checks that it is awake: 0, 8 when it is locked in launch mode,
// 4 when nothing answers, 9 for a wrong answer, 14 when the line will not go quiet.
int WakeClassic(IOPort& port, ClassicWake style);

// The reply to "A": a count of 4 to 50, then that many bytes; byte 1 is the model code,
// byte 3 the type code.
struct ClassicIdentity {
    std::array<std::uint8_t, 50> bytes{};
    int count = 0;
    std::uint16_t Model() const { return bytes[1]; }
    std::uint16_t Type() const { return bytes[3]; }
};

// Asks an awake logger what it is: 0, 4 when a byte is missing, 9 for a bad count.
int ReadClassicIdentity(IOPort& port, ClassicIdentity& identity);

}  // namespace pallix
