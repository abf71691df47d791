/*
 * Turns runs of bytes into edits of a QTextDocument. AddText gathers printable characters in a
 * local pending string and passes them to Write when a control character calls for it or the input
 * ends, so a run of text costs one edit. In hex mode it hands over to AddHex, which redraws the
 * last line from hexLine_ until that line is complete. Both paths share insertionPoint_, a
 * document position that Trim shifts back as it drops lines from the front.
 */
#include "applets/common/ui/ConsoleTerminal.h"

#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "platform/qt/Windows1252.h"

namespace pallix::applets {

ConsoleTerminal::ConsoleTerminal(QTextDocument& document, Kind kind)
    : document_(document), kind_(kind) {}

// characterCount includes the final paragraph separator, so an empty document gives 0 and the
// result is also the last valid cursor position.
int ConsoleTerminal::Length() const { return document_.characterCount() - 1; }

int ConsoleTerminal::LineStart(int position) const {
    return document_.findBlock(position).position();
}

void ConsoleTerminal::Write(const QString& pending) {
    if (pending.isEmpty()) return;
    // The text may have become shorter since the last write, and QTextCursor refuses a position
    // past the end.
    insertionPoint_ = std::min(insertionPoint_, Length());
    QTextCursor cursor(&document_);
    cursor.setPosition(insertionPoint_);
    // At insertion point 5 of 8 characters, a pending text of 10 replaces 3 and extends the line
    // by 7, leaving the insertion point at 15.
    const int replaced = std::min<int>(pending.size(), Length() - insertionPoint_);
    cursor.setPosition(insertionPoint_ + replaced, QTextCursor::KeepAnchor);
    cursor.insertText(pending, format_);
    insertionPoint_ += pending.size();
}

// The break goes to the end of the document, not to the insertion point, so a line feed in
// mid-line splits nothing: after "abcdef", CR, "XY", LF the finished line reads "XYcdef".
void ConsoleTerminal::StartNewLine() {
    QTextCursor cursor(&document_);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    insertionPoint_ = Length();
}

void ConsoleTerminal::FlushNewStringWithCR(QString& pending) {
    Write(pending);
    pending.clear();
    insertionPoint_ = LineStart(insertionPoint_);
}

int ConsoleTerminal::FlushLine(QString& pending) {
    Write(pending);
    pending.clear();
    // The column has to be taken before StartNewLine moves the insertion point to the new line.
    const int column = insertionPoint_ - LineStart(insertionPoint_);
    StartNewLine();
    return column;
}

void ConsoleTerminal::AddText(const std::string& text) {
    if (hexMode_) {
        AddHex(text);
        return;
    }
    const QString characters = platform::FromWindows1252(text);
    QString pending;
    const bool rich = kind_ == Kind::Rich;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QChar c = characters[i];
        if (c == u'\r') {
            if (i + 1 < characters.size() && characters[i + 1] == u'\n') {
                FlushLine(pending);
                pendingCr_ = false;
                ++i;
            } else {
                pendingCr_ = true;
                if (rich) FlushNewStringWithCR(pending);
            }
        } else if (c == u'\n') {
            const int column = FlushLine(pending);
            // FlushLine has just added an empty last block, so the finished line is the one before
            // it; a block's length includes its separator.
            const int lineLength = document_.lastBlock().previous().length() - 1;
            // pendingCr_ survives between calls, so a CR ending one text and a LF starting the
            // next count as one line end without indent. After "abcdef", CR, "XY" and a lone LF,
            // the rich console indents by 2 and the memo by 6.
            if (!pendingCr_) pending.fill(QChar(kFill), rich ? column : lineLength);
            pendingCr_ = false;
        } else if (c == u'\b') {
            if (pendingCr_) {
                FlushNewStringWithCR(pending);
            } else if (!pending.isEmpty() && i > 0) {
                // Directly after a LF, pending holds just the fill, and this backspace leaves it
                // whole.
                if (characters[i - 1] != u'\n') pending.chop(1);
            } else if (insertionPoint_ > LineStart(insertionPoint_)) {
                QTextCursor cursor(&document_);
                cursor.setPosition(insertionPoint_);
                // At the end of the text the memo deletes nothing and only steps back, so the next
                // character overwrites: "abc", then BS and "X" in a second call, gives "abX".
                if (rich)
                    cursor.deletePreviousChar();
                else if (insertionPoint_ < Length())
                    cursor.deleteChar();
                --insertionPoint_;
            }
            pendingCr_ = false;
        } else {
            if (pendingCr_) FlushNewStringWithCR(pending);
            pending += c;
            pendingCr_ = false;
        }
    }
    // Trim moves insertionPoint_ along with the remaining text, so the pending run still lands
    // where it belongs.
    Trim();
    Write(pending);
}

QString ConsoleTerminal::HexLine(std::string_view bytes, int size, bool padded) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const int count = static_cast<int>(std::min<std::size_t>(bytes.size(), size));
    // With size 16 the characters start at column 50 and a padded line has 66 columns; byte 2 with
    // value 0x41 puts "41" at columns 6 and 7 and "A" at 52.
    const int characterColumn = 3 * size + 2;
    QString line(padded ? 4 * size + 2 : characterColumn + count, u' ');
    for (int k = 0; k < count; ++k) {
        const auto byte = static_cast<std::uint8_t>(bytes[k]);
        line[3 * k] = QLatin1Char(kDigits[byte >> 4]);
        line[3 * k + 1] = QLatin1Char(kDigits[byte & 0x0F]);
        line[characterColumn + k] = QLatin1Char(byte >= 0x20 && byte <= 0x7E ? char(byte) : '.');
    }
    return line;
}

// Replaces the whole last block, so a line that fills up over several calls is redrawn with all
// its bytes so far.
void ConsoleTerminal::WriteHexLine() {
    QTextCursor cursor(&document_);
    cursor.setPosition(document_.lastBlock().position());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(HexLine(hexLine_, hexDisplaySize_, kind_ == Kind::Rich), format_);
}

void ConsoleTerminal::AddHex(const std::string& bytes) {
    for (const char byte : bytes) {
        hexLine_ += byte;
        const bool full = static_cast<int>(hexLine_.size()) >= hexDisplaySize_;
        // The marker byte ends a line only when it is not the line's first byte, so a run of
        // markers does not produce one line for each.
        const bool marked = hexCharNewLine_ && hexLine_.size() > 1 &&
                            static_cast<std::uint8_t>(byte) == hexCharForNL_;
        if (full || marked) {
            WriteHexLine();
            StartNewLine();
            hexLine_.clear();
        }
    }
    // hexLine_ keeps its bytes here, so the next call continues the same line.
    if (!hexLine_.empty()) WriteHexLine();
    Trim();
    // Read after Trim, which shifts the positions. With 5 bytes in progress the rich insertion
    // point is 15 columns in, where the next byte's digits go.
    const int lineStart = document_.lastBlock().position();
    insertionPoint_ =
        kind_ == Kind::Rich ? lineStart + 3 * static_cast<int>(hexLine_.size()) : Length();
}

// Drops whole lines with their breaks, or the entire text when just one line is left; that brings
// the length to 0, so the loop ends.
void ConsoleTerminal::Trim() {
    while (Length() > bufferSize_) {
        const QTextBlock first = document_.firstBlock();
        const QTextBlock next = first.next();
        const int deleted = next.isValid() ? next.position() : Length();
        QTextCursor cursor(&document_);
        cursor.setPosition(0);
        cursor.setPosition(deleted, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        insertionPoint_ = std::max(0, insertionPoint_ - deleted);
    }
}

void ConsoleTerminal::Clear() {
    document_.clear();
    hexLine_.clear();
    insertionPoint_ = 0;
}

void ConsoleTerminal::SetHexMode(bool on) {
    if (on == hexMode_) return;
    if (on) {
        // hexMode_ is still off here; set earlier, it would make AddText dump the line break as
        // bytes.
        if (kind_ == Kind::Rich)
            AddText("\r\n");
        else
            StartNewLine();
        hexMode_ = true;
        hexLine_.clear();
    } else {
        hexMode_ = false;
        StartNewLine();
    }
    insertionPoint_ = Length();
}

// Zero-based, and -1 for an empty document: one empty block gives 1 - 1 - 1. "ab" with a line
// break has two blocks and gives 0.
int ConsoleTerminal::CurrentLineNum() const {
    const bool finalEmpty = document_.lastBlock().length() == 1;
    return document_.blockCount() - (finalEmpty ? 1 : 0) - 1;
}

int ConsoleTerminal::CurrentLineLen() const {
    const int line = CurrentLineNum();
    return line < 0 ? 0 : document_.findBlockByNumber(line).length() - 1;
}

// The line goes together with the break after it, if there is one; a last line without a break
// leaves an empty line behind.
void ConsoleTerminal::ClearCurrLine() {
    const int line = CurrentLineNum();
    if (line < 0) return;
    const QTextBlock block = document_.findBlockByNumber(line);
    const QTextBlock next = block.next();
    QTextCursor cursor(&document_);
    cursor.setPosition(block.position());
    if (next.isValid())
        cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    insertionPoint_ = std::min(insertionPoint_, Length());
}

void ConsoleTerminal::SetBufferSize(int value) {
    // A lower limit takes effect at the next AddText, as nothing is trimmed here.
    bufferSize_ = std::clamp(value, kMinBufferSize, kMaxBufferSize);
}

void ConsoleTerminal::SetHexDisplaySize(int value) {
    value = std::clamp(value, kMinHexDisplaySize, kMaxHexDisplaySize);
    // A line in progress keeps the layout it was written in.
    if (value != hexDisplaySize_ && !hexLine_.empty()) {
        StartNewLine();
        hexLine_.clear();
    }
    hexDisplaySize_ = value;
}

}  // namespace pallix::applets
