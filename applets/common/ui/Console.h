// The applets' terminal-style text console on a plain multi-line edit: text appended piece
// by piece with CR, LF and BS handled as a terminal does, or a hex dump of the bytes, kept
// below a size limit by dropping the oldest lines.
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "applets/common/ui/ConsoleTerminal.h"

namespace pallix::applets {

class TConsole : public ConsoleWidget<QPlainTextEdit> {
  public:
    static constexpr const char* kVersion = "1.22";
    static constexpr int kMinTabSize = 2;
    static constexpr int kMaxTabSize = 99;

    explicit TConsole(QWidget* parent = nullptr);

    QString Version() const { return QString::fromLatin1(kVersion); }
    // Clamped to 2..99; sets the edit's one tab stop.
    void SetTabSize(int value);

    // Fills list with the names of the ports among COM1 ... COM<count> (at most 99) that
    // open; false when none does.
    static bool ListComPorts(int count, std::vector<std::string>& list);

  protected:
    void AfterWrite() override;
    void ApplyWrap(bool on) override;

  private:
    void ApplyTabStop();
};

}  // namespace pallix::applets
