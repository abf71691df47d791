// The applets' two terminal consoles: CR, LF and BS as a terminal does them, across calls
// and within one, where the two consoles part ways; the hex dump's layout; trimming from
// the top; the clamped properties; the colour console's colour, tab stops, cursor lock and
// scroll event; and the list of COM ports that open.
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>
#include <algorithm>

#include "applets/common/ui/ColorConsole.h"
#include "applets/common/ui/Console.h"
#include "tests/cressel/windows/CresselWindows.h"

namespace pallix::applets::test {
namespace {

using pallix::test::SaveScreenshot;

const QString kFill2 = QString(2, QChar(ConsoleTerminal::kFill));
const QString kFill6 = QString(6, QChar(ConsoleTerminal::kFill));

// The lines joined by LF, no-break spaces kept.
QString Text(const QTextDocument& document) {
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines.join(u'\n');
}

template <class C>
QString Shown(const std::vector<std::string>& calls) {
    C console;
    for (const std::string& call : calls) console.AddText(call);
    return Text(*console.document());
}

TEST(ConsoleTest, ControlCharactersActAsOnATerminal) {
    struct Case {
        const char* name;
        std::vector<std::string> calls;
        QString memo;
        QString rich;
    };
    const std::vector<Case> cases = {
        {"CR returns to the line's start", {"abc\rx"}, "xbc", "xbc"},
        {"CR pending across calls", {"abc\r", "x"}, "xbc", "xbc"},
        {"lone LF keeps the column", {"ab\ncd"}, "ab\n" + kFill2 + "cd", "ab\n" + kFill2 + "cd"},
        {"CR LF starts a plain line", {"ab\r\ncd"}, "ab\ncd", "ab\ncd"},
        {"CR LF split across calls", {"ab\r", "\ncd"}, "ab\ncd", "ab\ncd"},
        // The memo console indents by the whole line, the rich one by where it wrote.
        {"LF after returning into a longer line",
         {"abcdef\rxy\nz"},
         "xycdef\n" + kFill6 + "z",
         "xycdef\n" + kFill2 + "z"},
        {"BS within one call drops the pending character", {"abc\bd"}, "abd", "abd"},
        {"BS alone: at the cursor or before it", {"abc", "\b"}, "abc", "ab"},
        {"BS alone then a character", {"abc", "\b", "d"}, "abd", "abd"},
        {"BS at the start of an empty line", {"ab\r\n", "\bx"}, "ab\nx", "ab\nx"},
        {"BS at the start of the text", {"\bx"}, "x", "x"},
        {"BS after a lone LF keeps the indent",
         {"ab\n\bc"},
         "ab\n" + kFill2 + "c",
         "ab\n" + kFill2 + "c"},
        {"BS after a pending CR returns", {"abc\r", "\bx"}, "xbc", "xbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown<TConsole>(c.calls), c.memo);
        EXPECT_EQ(Shown<TColorConsole>(c.calls), c.rich);
    }
}

template <class C>
void ExpectClampedProperties() {
    C console;
    EXPECT_EQ(console.BufferSize(), 10000);
    EXPECT_EQ(console.HexDisplaySize(), 16);
    EXPECT_EQ(console.TabSize(), 0);
    const QString version = console.Version();
    struct Case {
        void (C::*set)(int);
        int (C::*get)() const;
        int value;
        int stored;
    };
    const std::vector<Case> cases = {
        {&C::SetBufferSize, &C::BufferSize, 500, 1000},
        {&C::SetBufferSize, &C::BufferSize, 50000, 30000},
        {&C::SetBufferSize, &C::BufferSize, 4321, 4321},
        {&C::SetHexDisplaySize, &C::HexDisplaySize, 0, 1},
        {&C::SetHexDisplaySize, &C::HexDisplaySize, 100, 64},
        {&C::SetHexDisplaySize, &C::HexDisplaySize, 8, 8},
    };
    for (const Case& c : cases) {
        (console.*c.set)(c.value);
        EXPECT_EQ((console.*c.get)(), c.stored) << c.value;
    }
    console.SetVersion(QStringLiteral("9.9"));
    EXPECT_EQ(console.Version(), version);
}

TEST(ConsoleTest, PropertiesAreClampedToTheirRanges) {
    ExpectClampedProperties<TConsole>();
    ExpectClampedProperties<TColorConsole>();
    EXPECT_EQ(TConsole().Version(), QStringLiteral("1.22"));
    EXPECT_EQ(TColorConsole().Version(), QStringLiteral("1.02.06"));

    TConsole memo;
    for (const auto& [value, stored] : {std::pair{1, 2}, {100, 99}, {7, 7}}) {
        memo.SetTabSize(value);
        EXPECT_EQ(memo.TabSize(), stored);
    }
    // A tab of n characters of the console's font is wider than n - 1 of them.
    memo.SetTabSize(8);
    const double average = QFontMetrics(memo.font()).averageCharWidth();
    EXPECT_GT(memo.tabStopDistance(), 2 * average);
}

QString LastLine(const QTextDocument& document) { return document.lastBlock().text(); }

template <class C>
void ExpectHexLayout(int paddedLength) {
    C console;
    console.SetHexMode(true);
    console.AddText("\x41\x42\x0D");
    const QString line = LastLine(*console.document());
    EXPECT_EQ(line.left(9), QStringLiteral("41 42 0D "));
    EXPECT_EQ(line.mid(9, 41), QString(41, u' '));
    EXPECT_EQ(line.mid(50, 3), QStringLiteral("AB."));
    EXPECT_EQ(line.size(), paddedLength);

    // The line goes on in the next call and ends after its sixteenth byte.
    console.AddText(std::string("CDEFGHIJKLMN") + '\x7F');
    const QTextBlock full = console.document()->lastBlock().previous();
    EXPECT_EQ(full.text(), QStringLiteral("41 42 0D 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 7F   "
                                          "AB.CDEFGHIJKLMN."));
    EXPECT_EQ(LastLine(*console.document()), QString());
}

TEST(ConsoleTest, HexDumpLaysOutDigitsAndCharacters) {
    // The plain console's line ends after its last character, the rich one's is padded.
    ExpectHexLayout<TConsole>(53);
    ExpectHexLayout<TColorConsole>(66);
    EXPECT_EQ(ConsoleTerminal::HexLine("\x01\xFF", 2, true), QStringLiteral("01 FF   .."));
    EXPECT_EQ(ConsoleTerminal::HexLine("\x01", 2, false), QStringLiteral("01      ."));
}

template <class C>
void ExpectMarkedLineEnds() {
    C console;
    console.SetHexMode(true);
    console.SetHexCharNewLine(true);
    console.SetHexCharForNL(0x0D);
    // A marker as the first byte of a line does not end it; later in the line it does.
    console.AddText("\x0D\x41\x0D\x42");
    const QTextDocument& document = *console.document();
    ASSERT_GE(document.blockCount(), 2);
    EXPECT_TRUE(document.lastBlock().previous().text().startsWith(QStringLiteral("0D 41 0D   ")));
    EXPECT_TRUE(LastLine(document).startsWith(QStringLiteral("42   ")));
}

TEST(ConsoleTest, AMarkedByteEndsAHexLineExceptAsItsFirst) {
    ExpectMarkedLineEnds<TConsole>();
    ExpectMarkedLineEnds<TColorConsole>();

    // The rich console's insertion point waits where the next byte's digits go.
    TColorConsole rich;
    rich.SetHexMode(true);
    rich.AddText("\x01\x02");
    EXPECT_EQ(rich.InsertionPoint(), rich.document()->lastBlock().position() + 6);
}

template <class C>
void ExpectTrimmedFromTheTop() {
    C console;
    console.SetBufferSize(1000);
    std::string text;
    for (int i = 0; i < 30; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "line %02d %041d\r\n", i, 0);
        text += line;
    }
    // 30 lines of 50 characters and a tail: lines go until the text fits, before the tail
    // is written.
    console.AddText(text + "tail");
    const QTextDocument& document = *console.document();
    EXPECT_TRUE(document.firstBlock().text().startsWith(QStringLiteral("line 10 ")))
        << document.firstBlock().text().toStdString();
    EXPECT_EQ(console.CurrentMemoLen(), 1004);
    // The CR still finds the start of the last line after one more line has gone.
    console.AddText("\rT");
    EXPECT_EQ(LastLine(document), QStringLiteral("Tail"));
    EXPECT_TRUE(document.firstBlock().text().startsWith(QStringLiteral("line 11 ")));
}

TEST(ConsoleTest, WholeLinesAreDroppedFromTheTop) {
    ExpectTrimmedFromTheTop<TConsole>();
    ExpectTrimmedFromTheTop<TColorConsole>();
}

template <class C>
void ExpectLongFormattedText() {
    C console;
    const std::string longText(3000, 'x');
    EXPECT_EQ(console.AddTextF("%s=%d", longText.c_str(), 42), 3003);
    EXPECT_EQ(console.toPlainText(), QString::fromStdString(longText) + QStringLiteral("=42"));
}

TEST(ConsoleTest, FormattedTextOfAnyLengthIsAddedWhole) {
    ExpectLongFormattedText<TConsole>();
    ExpectLongFormattedText<TColorConsole>();
}

template <class C>
void ExpectLineQueries() {
    C console;
    EXPECT_EQ(console.CurrentLineNum(), -1);
    console.AddLine("first");
    console.AddText("second");
    EXPECT_EQ(console.CurrentLineNum(), 1);
    EXPECT_EQ(console.CurrentLineLen(), 6);
    console.ClearCurrLine();
    EXPECT_EQ(console.toPlainText(), QStringLiteral("first\n"));
    // A final empty line is not counted.
    EXPECT_EQ(console.CurrentLineNum(), 0);
    console.Clear();
    EXPECT_EQ(console.CurrentMemoLen(), 0);
    EXPECT_EQ(console.InsertionPoint(), 0);
}

TEST(ConsoleTest, CurrentLineQueriesAndClearing) {
    ExpectLineQueries<TConsole>();
    ExpectLineQueries<TColorConsole>();
}

template <class C>
void ExpectHexModeSwitching() {
    C console;
    console.SetWrapText(true);
    console.AddText("text");
    console.SetHexMode(true);
    EXPECT_FALSE(console.WrapText());
    console.SetWrapText(true);
    EXPECT_FALSE(console.WrapText());
    console.AddText("\x30");
    console.SetHexMode(false);
    EXPECT_TRUE(console.WrapText());
    EXPECT_EQ(console.InsertionPoint(), console.CurrentMemoLen());
    console.AddText("more");
    const QStringList lines = console.toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("text"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("30 ")));
    EXPECT_EQ(lines[2], QStringLiteral("more"));
}

TEST(ConsoleTest, HexModeStartsAndEndsWithANewLineAndHoldsWrapping) {
    ExpectHexModeSwitching<TConsole>();
    ExpectHexModeSwitching<TColorConsole>();
}

TEST(ColorConsoleTest, WritesInTheCurrentColourAndStyle) {
    TColorConsole console;
    EXPECT_EQ(console.SetTextColor(Qt::blue), QColor(Qt::black));
    EXPECT_EQ(console.SetTextStyle(fsBold | fsUnderline), 0u);
    console.AddText("blue");
    EXPECT_EQ(console.SetTextColor(Qt::red), QColor(Qt::blue));
    EXPECT_EQ(console.SetTextStyle(0), fsBold | fsUnderline);
    EXPECT_EQ(console.GetTextStyle(), 0u);
    console.AddText("red");

    const auto formatAt = [&](int position) {
        QTextCursor cursor(console.document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    };
    EXPECT_EQ(formatAt(0).foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(0).fontUnderline());
    EXPECT_EQ(formatAt(4).foreground().color(), QColor(Qt::red));
    EXPECT_NE(formatAt(4).fontWeight(), QFont::Bold);
    EXPECT_TRUE(console.isReadOnly());
}

TEST(ColorConsoleTest, TabStopsAreMeasuredInTheFont) {
    TColorConsole console;
    console.SetTabSize(4);
    EXPECT_EQ(console.TabSize(), 4);
    ASSERT_EQ(console.TabCount(), 32);
    const int width = QFontMetrics(console.font()).horizontalAdvance(QStringLiteral("XXXX"));
    const int twips = width * 1440 / console.logicalDpiX();
    EXPECT_EQ(console.Stops()[0], twips);
    EXPECT_EQ(console.Stops()[31], 32 * twips);
    const QList<QTextOption::Tab> tabs = console.document()->defaultTextOption().tabs();
    ASSERT_EQ(tabs.size(), 32);
    EXPECT_NEAR(tabs[1].position, 2 * width, 1.0);

    // No width measured: the size is not taken.
    console.SetTabSize(0);
    EXPECT_EQ(console.TabSize(), 4);
}

TEST(ColorConsoleTest, TheCursorLockKeepsTheViewWhereTheUserLeftIt) {
    TColorConsole console;
    console.resize(300, 120);
    console.show();
    int scrolled = 0;
    console.OnVertScroll = [&](TColorConsole* sender) {
        EXPECT_EQ(sender, &console);
        ++scrolled;
    };
    for (int i = 0; i < 40; ++i) console.AddLine("line " + std::to_string(i));
    QScrollBar& bar = *console.verticalScrollBar();
    const auto showsInsertionPoint = [&] {
        return console.viewport()->rect().contains(console.cursorRect());
    };
    EXPECT_GT(bar.value(), 0);
    EXPECT_TRUE(showsInsertionPoint());
    EXPECT_EQ(scrolled, 0);

    bar.triggerAction(QAbstractSlider::SliderToMinimum);
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolled, 1);
    EXPECT_EQ(bar.value(), 0);
    console.SetCursorLock(true);
    for (int i = 0; i < 20; ++i) console.AddLine("more " + std::to_string(i));
    EXPECT_EQ(bar.value(), 0);
    EXPECT_FALSE(showsInsertionPoint());
    // Unlocked, the view goes back to the insertion point.
    console.SetCursorLock(false);
    EXPECT_EQ(console.textCursor().position(), console.InsertionPoint());
    EXPECT_TRUE(showsInsertionPoint());
}

// What a pixel's colour is nearest to, by its strongest channel: a glyph's edges are
// blended with the background, so few of its pixels have the text's colour exactly.
enum class Ink { kNone, kDark, kRed, kGreen, kBlue };

Ink InkOf(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > g + 60 && r > b + 60) return Ink::kRed;
    if (g > r + 50 && g > b + 50) return Ink::kGreen;
    if (b > r + 60 && b > g + 60) return Ink::kBlue;
    if (std::max({r, g, b}) < 110) return Ink::kDark;
    return Ink::kNone;
}

// The runs of rows of the console's text area that hold pixels of the ink, top first: one
// per line of text drawn in it, a faint row within a line (below a "g") bridged.
std::vector<std::pair<int, int>> Bands(QAbstractScrollArea& console, Ink ink) {
    const QImage image = console.grab().toImage();
    const QRect area = console.viewport()->geometry();
    std::vector<std::pair<int, int>> bands;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool inked = false;
        for (int x = area.left(); x <= area.right() && !inked; ++x)
            inked = InkOf(image.pixel(x, y)) == ink;
        if (!inked) continue;
        if (bands.empty() || y - bands.back().second > 2)
            bands.push_back({y, y});
        else
            bands.back().second = y;
    }
    return bands;
}

std::string Describe(const std::vector<std::pair<int, int>>& bands) {
    std::string text;
    for (const auto& [top, bottom] : bands)
        text += std::to_string(top) + "-" + std::to_string(bottom) + " ";
    return text;
}

TEST(ConsoleTest, BothConsolesAsShown) {
    TConsole memo;
    memo.resize(420, 150);
    memo.AddLine("Plain console: CR, LF and BS");
    memo.AddText("counting 1\r");
    memo.AddText("counting 2\r\n");
    memo.AddText("ab\ncd\r\n");
    memo.SetHexMode(true);
    memo.AddText("Hex dump of bytes\x01\x02\xFF");
    SaveScreenshot(memo, QStringLiteral("console-plain"));
    // The second count overwrote the first; the lone LF kept the column; the bytes went out
    // as a hex dump of a full line and the start of the next.
    const QStringList lines = Text(*memo.document()).split(u'\n');
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines.mid(0, 4),
              (QStringList{"Plain console: CR, LF and BS", "counting 2", "ab", kFill2 + "cd"}));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("48 65 78 20 64 75 6D 70")))
        << lines[5].toStdString();
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("Hex dump of byte"))) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("73 01 02 FF"))) << lines[6].toStdString();
    // Each of the six lines with text is drawn, one below the other.
    const auto drawn = Bands(memo, Ink::kDark);
    EXPECT_EQ(drawn.size(), 6u) << Describe(drawn);

    TColorConsole rich;
    rich.resize(420, 150);
    rich.SetTextColor(Qt::darkGreen);
    rich.AddLine("<cmd> FF FF C0 01 02");
    rich.SetTextColor(Qt::blue);
    rich.AddLine("<OK> C0 01 02 BF");
    rich.SetTextColor(Qt::red);
    rich.SetTextStyle(fsBold);
    rich.AddLine("0:0:0:0:0");
    rich.SetTextColor(Qt::black);
    rich.SetTextStyle(0);
    rich.SetHexMode(true);
    rich.AddText("Colour console\x0D\x0A");
    SaveScreenshot(rich, QStringLiteral("console-colour"));
    // Each line in its own colour, in the order written; the hex dump below them in black.
    const auto green = Bands(rich, Ink::kGreen);
    const auto blue = Bands(rich, Ink::kBlue);
    const auto red = Bands(rich, Ink::kRed);
    const auto black = Bands(rich, Ink::kDark);
    ASSERT_EQ(green.size(), 1u);
    ASSERT_EQ(blue.size(), 1u);
    ASSERT_EQ(red.size(), 1u);
    ASSERT_FALSE(black.empty());
    EXPECT_LT(green[0].second, blue[0].first);
    EXPECT_LT(blue[0].second, red[0].first);
    EXPECT_LT(red[0].second, black.back().first);
}

class ConsolePortsTest : public CresselWindowTest {};

TEST_F(ConsolePortsTest, ListsThePortsThatOpen) {
    openPorts = {1, 2, 3, 5, 99, 100};
    std::vector<std::string> list{"stale"};
    EXPECT_TRUE(TConsole::ListComPorts(16, list));
    EXPECT_EQ(list, (std::vector<std::string>{"COM1", "COM2", "COM3", "COM5"}));
    EXPECT_TRUE(TConsole::ListComPorts(2, list));
    EXPECT_EQ(list, (std::vector<std::string>{"COM1", "COM2"}));
    // At most COM99 is tried.
    EXPECT_TRUE(TConsole::ListComPorts(500, list));
    EXPECT_EQ(pallix::test::Last(list), "COM99");
    openPorts = {};
    EXPECT_FALSE(TConsole::ListComPorts(16, list));
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace pallix::applets::test
