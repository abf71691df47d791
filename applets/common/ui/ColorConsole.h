// The applets' terminal-style console on a rich-text edit: the same terminal as the plain
// console, with a colour and style for what it writes, tab stops measured in its font, a
// cursor lock that keeps the view where the user left it, and a vertical-scroll event.
#pragma once

#include <QColor>
#include <QTextEdit>
#include <array>
#include <functional>

#include "applets/common/ui/ConsoleTerminal.h"

namespace pallix::applets {

// A font style as a set.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

class TColorConsole : public ConsoleWidget<QTextEdit> {
  public:
    static constexpr const char* kVersion = "1.02.06";
    static constexpr int kTabStopCount = 32;
    static constexpr int kTwipsPerInch = 1440;
    using TabStops = std::array<int, kTabStopCount>;

    explicit TColorConsole(QWidget* parent = nullptr);

    QString Version() const { return QString::fromLatin1(kVersion); }
    // Measures value letters "X" in the console's font and sets the tab stops at 1 to 32
    // times that width; keeps value only when the measurement gives a width.
    void SetTabSize(int value);
    // count stops of stops (in twips) for the whole text.
    void SetTabStops(int count, const TabStops& stops);
    // Stops at 1 to 32 times width (twips).
    void SetTabStops(int width);
    int TabCount() const { return tabCount_; }
    const TabStops& Stops() const { return tabStops_; }

    // Each makes its value current for what is written and applies it to the selection;
    // the previous value.
    QColor SetTextColor(const QColor& color);
    TFontStyles SetTextStyle(TFontStyles style);
    TFontStyles GetTextStyle() const { return style_; }
    QColor TextColor() const { return color_; }

    bool CursorLock() const { return cursorLock_; }
    void SetCursorLock(bool on);

    // Raised when the user scrolls the view vertically.
    std::function<void(TColorConsole* sender)> OnVertScroll;

  protected:
    void BeforeWrite() override;
    void AfterWrite() override;

  private:
    void ApplyFormat();

    QColor color_ = Qt::black;
    TFontStyles style_ = 0;
    bool cursorLock_ = false;
    TabStops tabStops_{};
    int tabCount_ = 0;
    // The view noted before a write under the cursor lock.
    int lockedTop_ = 0;
    int lockedLeft_ = 0;
};

}  // namespace pallix::applets
