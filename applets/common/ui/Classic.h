// A push button drawn in the classic bevelled style: black frames, a bevel that sinks while
// pressed, an optional embossed caption, an optional LED lamp at its left, rounded corners
// and a focus rectangle. The picture of its normal state is composed once and kept.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

namespace pallix::applets {

enum class TClassicStyle { stStandard, stFont3D };

class TClassic : public QWidget {
  public:
    using Event = std::function<void(TClassic* sender)>;
    using MouseEvent = std::function<void(TClassic* sender, Qt::MouseButton button, QPoint at)>;

    explicit TClassic(QWidget* parent = nullptr);

    int Bevel() const { return bevel_; }
    // 0 to 2; other values are ignored, but the button repaints.
    void SetBevel(int value);
    int Border() const { return border_; }
    void SetBorder(int value);
    bool Corners() const { return corners_; }
    void SetCorners(bool on);
    bool AutoBorder() const { return autoBorder_; }
    void SetAutoBorder(bool on) { autoBorder_ = on; }
    bool FocusRect() const { return focusRect_; }
    void SetFocusRect(bool on) { focusRect_ = on; }
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    TClassicStyle Style() const { return style_; }
    void SetStyle(TClassicStyle style);
    bool Led() const { return led_; }
    void SetLed(bool on);
    bool LedStatus() const { return ledStatus_; }
    void SetLedStatus(bool on);
    int OffLed() const { return offLed_; }
    void SetOffLed(int value);
    int OffText() const { return offText_; }
    void SetOffText(int value);
    int LedWidth() const { return ledWidth_; }
    void SetLedWidth(int value);
    bool CtlFrame() const { return ctlFrame_; }
    void SetCtlFrame(bool on);
    void SetEnabled(bool on);

    bool Pressed() const { return pressed_ != 0; }
    bool CacheValid() const { return cacheValid_; }
    // The picture being composed, and the kept picture of the normal state.
    const QImage& Image() const { return image_; }
    const QImage& NormalImage() const { return normalImage_; }
    // Composes Image for the present state.
    void UpdateImage();

    Event OnClick;
    MouseEvent OnMouseDown;
    MouseEvent OnMouseMove;
    MouseEvent OnMouseUp;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // Clears the cache and repaints at once.
    void Invalidate();
    void Click();
    // Registers the caption's accelerator, for the standard style only.
    void UpdateAccelerator();

    int bevel_ = 2;
    int border_ = 1;
    bool corners_ = true;
    bool autoBorder_ = true;
    bool focusRect_ = true;
    QString caption_;
    TClassicStyle style_ = TClassicStyle::stStandard;
    bool led_ = false;
    bool ledStatus_ = false;
    int offLed_ = 3;
    int offText_ = 18;
    int ledWidth_ = 13;
    bool ctlFrame_ = false;

    bool focused_ = false;
    int pressed_ = 0;
    bool tracking_ = false;
    bool cacheValid_ = false;
    QImage image_;
    QImage normalImage_;
    int shortcutId_ = 0;
};

}  // namespace pallix::applets
