// The terminal both consoles share: text appended piece by piece into a document with CR,
// LF and BS handled as a terminal does, or the bytes shown as a hex dump, and the oldest
// lines dropped to keep the text below a size limit. The consoles differ in a few rules,
// which their kind selects: the memo console keeps a CR pending until the next character,
// deletes at the insertion point on BS and indents after a lone LF by the completed line's
// length; the rich console returns at once on CR, deletes before the insertion point and
// indents by the column its write ended at, and pads its hex lines to full length.
#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "applets/common/Utilities.h"

namespace pallix::applets {

class ConsoleTerminal {
  public:
    enum class Kind { Memo, Rich };

    static constexpr int kMinBufferSize = 1000;
    static constexpr int kMaxBufferSize = 30000;
    static constexpr int kMinHexDisplaySize = 1;
    static constexpr int kMaxHexDisplaySize = 64;
    // What keeps the column after a lone LF: a no-break space.
    static constexpr char16_t kFill = 0xA0;

    // The document is not owned and outlives the terminal.
    ConsoleTerminal(QTextDocument& document, Kind kind);

    // Text is single bytes in the consoles' code page (Windows-1252).
    void AddText(const std::string& text);
    // Write the pending text; the insertion point goes to the start of its line.
    void FlushNewStringWithCR(QString& pending);
    // Write the pending text and end the line; the column the written text ended at.
    int FlushLine(QString& pending);
    void Clear();
    // A line break at the end of the text; the insertion point follows it.
    void StartNewLine();
    void SetHexMode(bool on);

    // The control's lines do not count a final empty one.
    int CurrentLineNum() const;
    int CurrentLineLen() const;
    int CurrentMemoLen() const { return Length(); }
    void ClearCurrLine();

    int BufferSize() const { return bufferSize_; }
    void SetBufferSize(int value);
    bool HexMode() const { return hexMode_; }
    int HexDisplaySize() const { return hexDisplaySize_; }
    void SetHexDisplaySize(int value);
    bool HexCharNewLine() const { return hexCharNewLine_; }
    void SetHexCharNewLine(bool on) { hexCharNewLine_ = on; }
    std::uint8_t HexCharForNL() const { return hexCharForNL_; }
    void SetHexCharForNL(std::uint8_t value) { hexCharForNL_ = value; }
    int InsertionPoint() const { return insertionPoint_; }
    // What the written text looks like.
    void SetFormat(const QTextCharFormat& format) { format_ = format; }
    const QTextCharFormat& Format() const { return format_; }

    // One hex line of bytes (at most size of them): the digits at columns 3k, the
    // characters from column 3 × size + 2; padded to its full 4 × size + 2 characters, or
    // ending after the last character.
    static QString HexLine(std::string_view bytes, int size, bool padded);

  private:
    int Length() const;
    int LineStart(int position) const;
    // Writes over as many characters as pending holds, or appends at the end.
    void Write(const QString& pending);
    void AddHex(const std::string& bytes);
    // Writes the hex line in progress over the last line.
    void WriteHexLine();
    void Trim();

    QTextDocument& document_;
    Kind kind_;
    QTextCharFormat format_;
    int insertionPoint_ = 0;
    bool pendingCr_ = false;
    // The bytes of the hex line in progress.
    std::string hexLine_;
    int bufferSize_ = 10000;
    bool hexMode_ = false;
    int hexDisplaySize_ = 16;
    bool hexCharNewLine_ = false;
    std::uint8_t hexCharForNL_ = 0;
};

// What both console controls publish over their edit control (QPlainTextEdit or QTextEdit).
template <class Edit>
class ConsoleWidget : public Edit {
  public:
    void AddText(const std::string& text) {
        BeforeWrite();
        terminal_.AddText(text);
        AfterWrite();
    }
    void AddLine(const std::string& text) { AddText(text + "\r\n"); }
    // Formats into a text of any length; its length.
    int AddTextF(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        const std::string text = FormattedText(format, args);
        va_end(args);
        AddText(text);
        return static_cast<int>(text.size());
    }
    int CurrentLineNum() const { return terminal_.CurrentLineNum(); }
    int CurrentLineLen() const { return terminal_.CurrentLineLen(); }
    int CurrentMemoLen() const { return terminal_.CurrentMemoLen(); }
    void ClearCurrLine() { terminal_.ClearCurrLine(); }
    void Clear() {
        terminal_.Clear();
        AfterWrite();
    }

    int BufferSize() const { return terminal_.BufferSize(); }
    void SetBufferSize(int value) { terminal_.SetBufferSize(value); }
    bool HexMode() const { return terminal_.HexMode(); }
    void SetHexMode(bool on) {
        if (on == terminal_.HexMode()) return;
        if (on) {
            wrapBeforeHex_ = wrapText_;
            ApplyWrap(false);
        }
        BeforeWrite();
        terminal_.SetHexMode(on);
        AfterWrite();
        if (!on && wrapBeforeHex_) ApplyWrap(true);
    }
    bool WrapText() const { return wrapText_; }
    void SetWrapText(bool on) {
        if (!terminal_.HexMode()) ApplyWrap(on);
    }
    int HexDisplaySize() const { return terminal_.HexDisplaySize(); }
    void SetHexDisplaySize(int value) { terminal_.SetHexDisplaySize(value); }
    bool HexCharNewLine() const { return terminal_.HexCharNewLine(); }
    void SetHexCharNewLine(bool on) { terminal_.SetHexCharNewLine(on); }
    std::uint8_t HexCharForNL() const { return terminal_.HexCharForNL(); }
    void SetHexCharForNL(std::uint8_t value) { terminal_.SetHexCharForNL(value); }
    // Read-only: an assignment is ignored.
    void SetVersion(const QString&) {}
    int TabSize() const { return tabSize_; }
    int InsertionPoint() const { return terminal_.InsertionPoint(); }

  protected:
    ConsoleWidget(ConsoleTerminal::Kind kind, QWidget* parent)
        : Edit(parent), terminal_(*this->document(), kind) {
        this->document()->setUndoRedoEnabled(false);
        QFont font(QStringLiteral("Courier New"), 8);
        font.setStyleHint(QFont::TypeWriter);
        this->setFont(font);
        this->setLineWrapMode(Edit::NoWrap);
    }
    virtual void BeforeWrite() {}
    // Shows the insertion point.
    virtual void AfterWrite() = 0;
    virtual void ApplyWrap(bool on) {
        wrapText_ = on;
        this->setLineWrapMode(on ? Edit::WidgetWidth : Edit::NoWrap);
    }

    ConsoleTerminal terminal_;
    int tabSize_ = 0;

  private:
    bool wrapText_ = false;
    bool wrapBeforeHex_ = false;
};

}  // namespace pallix::applets
