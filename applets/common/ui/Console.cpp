#include "applets/common/ui/Console.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

#include "applets/common/ComThread.h"

namespace pallix::applets {

TConsole::TConsole(QWidget* parent) : ConsoleWidget(ConsoleTerminal::Kind::Memo, parent) {}

void TConsole::SetTabSize(int value) {
    tabSize_ = std::clamp(value, kMinTabSize, kMaxTabSize);
    ApplyTabStop();
}

void TConsole::ApplyTabStop() {
    if (tabSize_ == 0) return;
    // The stop is given in dialog units, four to the average character of the edit's font,
    // half a system base unit per character of tab size.
    const int baseUnit = QFontMetrics(QApplication::font()).averageCharWidth();
    const int dialogUnits = static_cast<int>(baseUnit * 0.5 * tabSize_);
    setTabStopDistance(dialogUnits * QFontMetrics(font()).averageCharWidth() / 4.0);
}

void TConsole::ApplyWrap(bool on) {
    ConsoleWidget::ApplyWrap(on);
    ApplyTabStop();
}

void TConsole::AfterWrite() {
    QTextCursor cursor = textCursor();
    cursor.setPosition(InsertionPoint());
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool TConsole::ListComPorts(int count, std::vector<std::string>& list) {
    return applets::ListComPorts(count, list);
}

}  // namespace pallix::applets
