// What the graph tests share: a white image with a painter on it, the way a view paints
// off-screen, the box of what was drawn, graph times of local dates, and a progress dialog
// that records what the exports tell it.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "devices/DeviceUi.h"
#include "devices/ThreadParam.h"

namespace pallix::test {

// The box holding every pixel that is not white.
inline QRect InkedBox(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) r |= QRect(x, y, 1, 1);
    return r;
}

struct Canvas {
    explicit Canvas(int w = 400, int h = 300) : image(w, h, QImage::Format_RGB32) {
        image.fill(Qt::white);
        painter.begin(&image);
    }
    ~Canvas() { End(); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void End() {
        if (painter.isActive()) painter.end();
    }
    // Ends the painting first.
    QRect Inked() {
        End();
        return InkedBox(image);
    }
    QImage image;
    QPainter painter;
};

inline double Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return static_cast<double>(MakeTimeYMDHMSAutoDst(y, mo, d, h, mi, s));
}

// Runs the worker on the calling thread and records what it tells the dialog; asks for a
// cancel, while Cancel is enabled, once the progress reaches a position or the status a
// text.
class RecordingDeviceUi final : public DeviceUi {
  public:
    int RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                     const ThreadDlgTexts& dialogTexts) override {
        texts.push_back(dialogTexts);
        cancellables.push_back(cancellable);
        Progress progress(*this, param);
        param.SetDialog(&progress);
        proc(&param);
        param.SetDialog(nullptr);
        return param.IsCancelRequested() ? kThreadDlgCancel : kThreadDlgOk;
    }
    void ShowLoggerError(int) override {}
    void ShowMessage(const std::string&) override {}
    void CloseConnectProgressDlg() override {}
    void RunDisconnectReminder() override {}

    std::vector<ThreadDlgTexts> texts;
    std::vector<bool> cancellables;
    std::vector<std::string> statuses;
    std::vector<std::pair<int, int>> ranges;
    int cancelAtPosition = -1;
    std::string cancelAtStatus;
    int lastPosition = -1;
    bool cancelEnabled = false;

  private:
    struct Progress final : ThreadProgress {
        Progress(RecordingDeviceUi& ui, CThreadParam& param) : ui(ui), param(param) {}
        void SetProgressRange(int low, int high) override { ui.ranges.emplace_back(low, high); }
        void SetProgressPos(int position) override {
            ui.lastPosition = position;
            if (ui.cancelAtPosition >= 0 && position >= ui.cancelAtPosition && ui.cancelEnabled)
                param.SetCancelRequested(1);
        }
        void EnableCancel() override { ui.cancelEnabled = true; }
        void DisableCancel() override { ui.cancelEnabled = false; }
        void SetStatusText(const std::string& text) override {
            ui.statuses.push_back(text);
            if (!ui.cancelAtStatus.empty() && text == ui.cancelAtStatus && ui.cancelEnabled)
                param.SetCancelRequested(1);
        }
        RecordingDeviceUi& ui;
        CThreadParam& param;
    };
};

}  // namespace pallix::test
