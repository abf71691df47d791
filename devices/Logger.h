// The device of every logger (as opposed to the transfer devices): its model's launch
// parameters, the launch that each model implements around its own dialog, and the
// readout that every byte-protocol logger shares.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/Device.h"
#include "devices/DeviceUi.h"

namespace pallix {

class CLogger : public CDevice {
  public:
    // The base of each model's launch choices; the description comes first in all.
    class CLaunchParameters {
      public:
        virtual ~CLaunchParameters() = default;
        virtual void SetDescription(const std::string& text) { description = text; }
        // Copies another record of the same model; another model's record throws
        // std::bad_cast.
        virtual void Assign(const CLaunchParameters& other) = 0;

        bool operator==(const CLaunchParameters&) const = default;

        std::string description;

      protected:
        CLaunchParameters() = default;
        CLaunchParameters(const CLaunchParameters&) = default;
        CLaunchParameters& operator=(const CLaunchParameters&) = default;
    };

    // What the launch worker needs: the link, where to leave its code, and the launch mode
    // the link hands to the image's launch preparation.
    class CLaunchThreadParam : public CThreadParam {
      public:
        LoggerIO* link = nullptr;
        int launchError = 0;
        std::int16_t launchMode = 0;
    };

    ~CLogger() override;

    bool Launch() override { return LaunchEx(false); }
    // True when the readout ran, also when the user cancelled it (last error 16, no data
    // file); false with the code in the last error.
    bool Readout() override;

    // Shows the model's launch dialog unless told to use the stored parameters, writes the
    // choices into the image and writes the header back.
    virtual bool LaunchEx(bool useStoredParameters) = 0;
    virtual std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const = 0;
    // Copies the record into the model's own.
    virtual void SetLaunchParameters(const CLaunchParameters& parameters);

    CLaunchParameters* GetLaunchParameters() const { return launchParameters_.get(); }

  protected:
    // parameters: the model's default record; null when there is none.
    explicit CLogger(std::unique_ptr<CLaunchParameters> parameters);

    // The readout every logger runs. status gives the progress dialog's status line; it
    // is asked while the image is held, so that it may talk to the logger first.
    bool RunReadout(const std::function<std::string()>& status);

    // The start of every model's launch: connect, read the header and take the image.
    // False, with the logger let go, when a step failed.
    bool OpenForLaunch();
    // OpenForLaunch, then the held image as the model's own; a logger of another model is
    // let go with kUnsupportedModel. Null when the launch goes no further.
    template <class Image>
    Image* OpenForLaunchAs() {
        if (!OpenForLaunch()) return nullptr;
        if (auto* image = dynamic_cast<Image*>(GetFile())) return image;
        RefuseLaunchImage();
        return nullptr;
    }
    // What every launch dialog shows: model name and serial number from the image, and the
    // stored description unless it is empty, the image's otherwise.
    static void MakeTitleChoices(LoggerFile& image, const CLaunchParameters* parameters,
                                 LaunchChoices& choices);
    // Closes the shell's "Connecting..." window and runs the model's launch dialog on the
    // choices; true when the user started the launch.
    bool AskLaunchChoices(LoggerFile& image, LaunchChoices& choices);
    // The user closed the launch dialog without launching: the image goes back, the
    // logger is let go, last error 16, true.
    bool CancelLaunch();
    // Writes the held image's header back to the logger behind a progress dialog that
    // cannot be cancelled, mode being what the link hands to the launch preparation.
    bool WriteLaunch(int mode);

    std::unique_ptr<CLaunchParameters> launchParameters_;

  private:
    // Nothing of this model could be written into the image the link made.
    void RefuseLaunchImage();

    // Lets a connected logger go when it leaves scope: the header flag cleared, the link
    // disconnected (with the stop command unless told otherwise), the port freed.
    class LetGo {
      public:
        explicit LetGo(CLogger& logger) : logger_(&logger) {}
        ~LetGo();
        LetGo(const LetGo&) = delete;
        LetGo& operator=(const LetGo&) = delete;
        // The logger stays connected.
        void Keep() { logger_ = nullptr; }
        void WithoutStop() { stop_ = false; }

      private:
        CLogger* logger_;
        bool stop_ = true;
    };
};

// The launch worker: BeginLaunch, LaunchNext while bytes are left, EndLaunch. 1 on
// success, 0 with the code in the parameter.
unsigned LaunchProc(CThreadParam* param);

// A model's launch record, Self, derived from Base: its Assign copies every field there is
// through the copy assignment the compiler writes, so that a field added later is never
// left behind.
template <class Self, class Base = CLogger::CLaunchParameters>
class LaunchParametersOf : public Base {
  public:
    // Another model's record throws std::bad_cast.
    void Assign(const CLogger::CLaunchParameters& other) override {
        static_cast<Self&>(*this) = dynamic_cast<const Self&>(other);
    }
    // A copy of a logger's own record, or the default record where it keeps none.
    static std::unique_ptr<CLogger::CLaunchParameters> CopyOf(
        const CLogger::CLaunchParameters* own) {
        auto copy = std::make_unique<Self>();
        if (own) copy->Assign(*own);
        return copy;
    }

    bool operator==(const LaunchParametersOf&) const = default;
};

}  // namespace pallix
