// The applets' gradient progress bar: a bar filled with a colour gradient inside a border,
// with a centred text whose pixels take the best-contrast colour of what lies under them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

namespace pallix::applets {

class TProgress : public QWidget {
  public:
    enum TTextStyle { tsNone, tsProgress, tsPercent, tsUser };
    enum TBorderStyle { bsNone, bsSingle, bsRaised, bsLowered };

    explicit TProgress(QWidget* parent = nullptr);

    QColor BackColor() const { return backColor_; }
    QColor BorderColor() const { return borderColor_; }
    QColor ColorFrom() const { return colorFrom_; }
    QColor ColorTo() const { return colorTo_; }
    int Progress() const { return progress_; }
    int Maximum() const { return maximum_; }
    int Minimum() const { return minimum_; }
    int PercentDone() const { return percentDone_; }
    const QString& Text() const { return text_; }
    QFont TextFont() const { return font(); }
    TTextStyle TextStyle() const { return textStyle_; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    int BorderWidth() const { return borderWidth_; }
    QString Version() const { return QStringLiteral("2.00.00"); }

    void SetBackColor(const QColor& value);
    void SetBorderColor(const QColor& value);
    void SetColorFrom(const QColor& value);
    void SetColorTo(const QColor& value);
    void SetProgress(int value);
    void SetMaximum(int value);
    void SetMinimum(int value);
    void SetPercentDone(int value);
    void SetText(const QString& value);
    void SetTextFont(const QFont& value);
    void SetTextStyle(TTextStyle value);
    void SetBorderStyle(TBorderStyle value);
    void SetBorderWidth(int value);
    void SetVersion(const QString&) {}

    // Black over light colours, white over dark ones.
    static QColor BestContrastColor(const QColor& colour);

    // The control as the next paint draws it; updates Text as that paint does.
    QImage Compose();

    std::function<void(QObject* sender)> OnClick;
    void Click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QColor backColor_{Qt::white};
    QColor borderColor_{Qt::black};
    QColor colorFrom_{0, 255, 0};
    QColor colorTo_{255, 0, 0};
    int progress_ = 0;
    int maximum_ = 1;
    int minimum_ = 0;
    int percentDone_ = 0;
    QString text_;
    TTextStyle textStyle_ = tsPercent;
    TBorderStyle borderStyle_ = bsRaised;
    int borderWidth_ = 1;
};

}  // namespace pallix::applets
