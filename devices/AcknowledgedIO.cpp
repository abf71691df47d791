#include "devices/AcknowledgedIO.h"

#include <new>

#include "devices/AcknowledgedDialogue.h"

namespace pallix {

namespace {

constexpr std::uint8_t kClose = 0xFF;
// Identification bytes: model code, type code, then whatever the model adds.
constexpr int kLeastIdentity = 2;

}  // namespace

AcknowledgedIO::AcknowledgedIO(std::unique_ptr<IOPort> port, const Family& family)
    : BlockIO(std::move(port), BlockEnd::kMarkThenClosed,
              {family.firstLaunchByte, family.launchBytes}),
      firstModel_(family.firstModel) {}

AcknowledgedIO::~AcknowledgedIO() = default;

int AcknowledgedIO::SendByRule(std::uint8_t command, std::span<const LetterRule> rules) {
    for (const LetterRule& rule : rules)
        if (rule.letter == command) return SendAckCommand(*port_, command, rule.reply);
    port_->WriteByte(command);
    return kInvalidCommand;
}

int AcknowledgedIO::SendValue(std::uint8_t value) { return SendAckValue(*port_, value); }

int AcknowledgedIO::SendEchoed(std::uint8_t byte) { return SendAckEchoed(*port_, byte); }

int AcknowledgedIO::WakeAndIdentify() {
    IOPort& port = *port_;
    ForgetBlock();
    if (const int code = OpenAckLine(port, portNumber_); code != kDeviceOk) return code;

    AckIdentity identity;
    if (const int code = AskAckIdentity(
            port, [this](std::uint8_t c) { return SendWithReply(c); }, identity);
        code != kDeviceOk)
        return code;
    // Too short to name a model and a type.
    if (identity.count < kLeastIdentity) return kInvalidByte;
    modelCode_ = identity.bytes[0];
    typeCode_ = identity.bytes[1];

    image_.reset();
    try {
        image_ = MakeImage(typeCode_);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (!image_) return kUnsupportedModel;
    if (modelCode_ < firstModel_) return kVersionNotSupported;
    if (port.ReadByte() != kClose) return kInvalidByte;
    return AfterIdentity();
}

int AcknowledgedIO::GetHeaderBlock() {
    if (!HeaderCopy()) return kOutOfMemory;
    if (const int code = SendWithReply(kWake); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kNextBlock); code != kDeviceOk) return code;
    // Every reply is read under the dialect's timeout, whatever a status poll left set.
    ScopedTimeout timeout(*port_, kAckReplyTimeout);
    return ReadHeaderBlock();
}

int AcknowledgedIO::RequestBlock(std::uint32_t) { return SendWithReply(kNextBlock); }

int AcknowledgedIO::OpenHeaderWrite(std::uint8_t count) {
    if (const int code = SendWithReply(kWake); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kBeginHeader); code != kDeviceOk) return code;
    return SendValue(count);
}

int AcknowledgedIO::EndLaunch() {
    if (const int code = SendWithReply(kFinishLaunch); code != kDeviceOk) return code;
    return OnLaunchComplete();
}

int AcknowledgedIO::Disconnect() {
    // A readout stopped inside a block (a cancel between bytes) leaves the rest of that
    // block and its close on their way; they are taken off the line so the logger can be
    // told to sleep.
    if (TakeRestOfBlock()) port_->ReadByte();
    if (!port_->WaitQuiet(500, 1000)) return kExtraBytes;
    return SendWithReply(kSleep);
}

int AcknowledgedIO::Settle() {
    // A status answer still on its way is taken as such, not left for the readout.
    AwaitWhenReadyAnswer();
    port_->WaitQuiet(100, 100);
    return kDeviceOk;
}

int AcknowledgedIO::PollStatus(std::uint8_t* record, std::size_t size) {
    port_->SetTimeout(0);
    const std::uint32_t waiting = port_->GetBytesAvailable();
    const int code = TakeAckStatus(*port_, record, size);
    TookWhenReadyBytes(waiting);
    // A record and its closing 0xFF.
    const auto answerBytes = static_cast<std::uint32_t>(size + 1);
    if (code == kNoByteReturned) {
        // Nothing yet: ask, and look again at the next poll.
        if (const int sent = SendWithReply(kStatus); sent != kDeviceOk) return sent;
        AskedWhenReady(answerBytes);
        return kNoByteReturned;
    }
    if (code != kDeviceOk) return code;
    const int sent = SendWithReply(kStatus);
    if (sent == kDeviceOk) AskedWhenReady(answerBytes);
    return sent;
}

}  // namespace pallix
