// A fixed-size up/down spin button with coloured arrows: an integer value between bounds,
// stepped once at a press and then repeated while held (first after Delay ms, then every
// Speed ms), with large steps on the right button or Page Up/Down, and keyboard control.
#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace pallix::applets {

class TGSpin : public QWidget {
  public:
    static constexpr int kWidth = 19;
    static constexpr int kHeight = 25;
    // Flood-fill seeds inside the two arrows.
    static constexpr QPoint kUpArrow{9, 7};
    static constexpr QPoint kDownArrow{9, 17};
    using Event = std::function<void(TGSpin* sender)>;

    explicit TGSpin(QWidget* parent = nullptr);
    ~TGSpin() override;

    int Value() const { return value_; }
    // Limited to Min..Max; OnChange is raised even when the value stays.
    void SetValue(int value);
    void SetEnabled(bool on);
    void SetColorOff(const QColor& colour);
    void SetColorOn(const QColor& colour);
    QColor ColorOff() const { return colorOff_; }
    QColor ColorOn() const { return colorOn_; }

    int Delay = 280;
    int Speed = 40;
    int Max = 100;
    int Min = 0;
    bool Limited = true;
    bool CtlFrame = false;
    bool AutoDisable = false;
    bool LargeChanges = false;
    int LargeChange = 0;

    Event OnUpClick;
    Event OnDownClick;
    Event OnChange;

    bool UpPressed() const { return upPressed_; }
    bool DownPressed() const { return downPressed_; }
    // The repeat timer while a press holds it; none otherwise.
    QTimer* RepeatTimer() const { return timer_.get(); }
    // A tick of the repeat timer.
    void TimerExpired();
    // The off-screen picture, as last painted.
    const QImage& Bitmap() const { return bitmap_; }
    void Paint();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void Press(Qt::MouseButton button, QPoint at);
    void Release(Qt::MouseButton button);
    void PrepareTimer();
    void UnPrepareTimer();
    void PaintNormal();
    void PaintFocus();
    void PaintPush(bool down);
    void FillBtn(bool down, const QColor& colour);

    int value_ = 0;
    QColor colorOff_{0, 0, 0x80};
    QColor colorOn_{0, 0, 0xFF};
    bool upPressed_ = false;
    bool downPressed_ = false;
    bool focused_ = false;
    bool singleStep_ = true;
    QImage bitmap_;
    std::unique_ptr<QTimer> timer_;
};

}  // namespace pallix::applets
