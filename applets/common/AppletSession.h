// What both applets' command layers share: the main window's serial component and timer,
// the packet link made on first use, the window layer its waits turn, the frames of the last
// transaction and their decoding, and the refusal of requests the wire cannot carry. Each
// applet's session derives from it with its own link and the command interface its header
// and launch code use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/ComThread.h"
#include "applets/common/MMTimer.h"

namespace pallix::applets {

template <class LinkType, class Commands>
class AppletSession : public Commands {
  public:
    // The status text of a command refused before anything was sent.
    static constexpr const char* kRequestRefused = "Request out of range";

    AppletSession() = default;
    ~AppletSession() override {
        // The link leaves the component it serves before the component closes.
        FLink.reset();
    }
    AppletSession(const AppletSession&) = delete;
    AppletSession& operator=(const AppletSession&) = delete;

    // The window layer for messages and the waits' message loop (not owned; may be null).
    void SetUi(AppletUi* ui) {
        FUi = ui;
        if (FLink) FLink->SetUi(ui);
    }
    // The packet link on AdvancedCom1 and MMTimer1, made on first use.
    LinkType& Link() {
        if (!FLink) {
            FLink = MakeLink();
            FLink->SetUi(FUi);
        }
        return *FLink;
    }

    const std::string& MemoryPayload() const override { return FMemoryPayload; }
    std::string LinkErrorText() const override {
        if (!FRequestError.empty()) return FRequestError;
        return FLink ? FLink->GetErrorText() : LinkType::ErrorText(LinkType::kNoError, 0);
    }

    // The main window's serial component, as the applet stores it, and its timer.
    TAdvancedCom AdvancedCom1;
    TMMTimer MMTimer1;
    std::unique_ptr<LinkType> FLink;
    std::string FLastFrame;
    std::string FLastReply;
    std::string FLastBadReply;
    // The data bytes of the last memory read; empty after a failed read.
    std::string FMemoryPayload;

  protected:
    virtual std::unique_ptr<LinkType> MakeLink() = 0;

    // Byte at a 1-based position of the accepted reply.
    std::uint8_t ReplyByte(std::size_t position) const {
        return static_cast<std::uint8_t>(FLastReply.at(position - 1));
    }
    // A big-endian number from a 1-based position of the accepted reply.
    std::uint32_t ReplyNumber(std::size_t position, std::size_t size) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value = (value << 8) | ReplyByte(position + i);
        return value;
    }
    bool Refuse() {
        FRequestError = kRequestRefused;
        return false;
    }

    AppletUi* FUi = nullptr;
    std::string FRequestError;
};

}  // namespace pallix::applets
