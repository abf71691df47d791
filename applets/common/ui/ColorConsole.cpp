/*
 * Gives a rich-text console its text format, tab stops and scrolling behaviour. Format changes go
 * both to the terminal and to the edit. BeforeWrite and AfterWrite bracket a write: the first
 * notes the scroll position, the second either restores it under the cursor lock or follows the
 * insertion point.
 */
#include "applets/common/ui/ColorConsole.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTextOption>

namespace pallix::applets {

TColorConsole::TColorConsole(QWidget* parent) : ConsoleWidget(ConsoleTerminal::Kind::Rich, parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setTabChangesFocus(false);
    ApplyFormat();
    // Queued, so that the event comes after the view has scrolled.
    connect(
        verticalScrollBar(), &QScrollBar::actionTriggered, this,
        [this] {
            // User actions on the bar raise this; setValue does not, so the restoring in
            // AfterWrite stays silent.
            if (OnVertScroll) OnVertScroll(this);
        },
        Qt::QueuedConnection);
}

void TColorConsole::ApplyFormat() {
    QTextCharFormat format;
    format.setForeground(color_);
    format.setFontWeight((style_ & fsBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style_ & fsItalic);
    format.setFontUnderline(style_ & fsUnderline);
    format.setFontStrikeOut(style_ & fsStrikeOut);
    terminal_.SetFormat(format);
    mergeCurrentCharFormat(format);
}

QColor TColorConsole::SetTextColor(const QColor& color) {
    const QColor previous = color_;
    color_ = color;
    ApplyFormat();
    return previous;
}

TFontStyles TColorConsole::SetTextStyle(TFontStyles style) {
    const TFontStyles previous = style_;
    style_ = style;
    ApplyFormat();
    return previous;
}

void TColorConsole::SetTabSize(int value) {
    const int width = QFontMetrics(font()).horizontalAdvance(QString(value, u'X'));
    if (width <= 0) return;
    // Pixels become twips: 56 pixels at 96 dpi give 56 * 1440 / 96 = 840, and SetTabStops turns
    // 840 back into 56.
    SetTabStops(width * kTwipsPerInch / logicalDpiX());
    tabSize_ = value;
}

void TColorConsole::SetTabStops(int width) {
    TabStops stops;
    for (int i = 0; i < kTabStopCount; ++i) stops[i] = (i + 1) * width;
    SetTabStops(kTabStopCount, stops);
}

void TColorConsole::SetTabStops(int count, const TabStops& stops) {
    // Bounds the count to the array, so the loop below cannot read past its 32 entries.
    tabCount_ = std::clamp(count, 0, kTabStopCount);
    tabStops_ = stops;
    QList<QTextOption::Tab> tabs;
    for (int i = 0; i < tabCount_; ++i)
        tabs.append(QTextOption::Tab(tabStops_[i] * logicalDpiX() / double(kTwipsPerInch),
                                     QTextOption::LeftTab));
    QTextOption option = document()->defaultTextOption();
    option.setTabs(tabs);
    document()->setDefaultTextOption(option);
}

void TColorConsole::SetCursorLock(bool on) {
    cursorLock_ = on;
    // Unlocking jumps to the insertion point at once instead of waiting for the next write.
    if (!on) AfterWrite();
}

void TColorConsole::BeforeWrite() {
    lockedTop_ = verticalScrollBar()->value();
    lockedLeft_ = horizontalScrollBar()->value();
    // Holds back painting during a hex write; AfterWrite must follow, or the view stays frozen.
    if (HexMode()) setUpdatesEnabled(false);
}

void TColorConsole::AfterWrite() {
    if (!updatesEnabled()) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
    // Writing may have scrolled the view, so both bars go back to the values noted in BeforeWrite.
    if (cursorLock_) {
        verticalScrollBar()->setValue(lockedTop_);
        horizontalScrollBar()->setValue(lockedLeft_);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.setPosition(InsertionPoint());
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace pallix::applets
