/*
 * Reads a text file, cuts it into pages that fit the paper and draws them in a fixed-pitch font
 * with a heading and a page number. Both ways of printing a file read all of it first and share
 * one helper for the drawing; they differ in where the printer comes from. Layout works on
 * characters and lines alone, so the drawing code measures font and paper first and passes in how
 * many fit. Failures come back as result codes, which the last function turns into text for the
 * user.
 */
#include "export/TextPrint.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "graph/PrinterSetup.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"

namespace pallix {

namespace {

constexpr int kTabWidth = 8;
constexpr double kPointSize = 10.0;
// The text keeps these margins from the paper's edges, in inches; the head and foot lines
// sit in the top and bottom margins.
constexpr double kSideMargin = 0.75;
constexpr double kTopBottomMargin = 1.0;

// The output's length so far is the current column, so this must get one line without its line
// end. A tab after "abc" adds 5 spaces; a tab at column 8 adds a full 8.
QString ExpandTabs(const QString& line) {
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            out.append(QString(kTabWidth - out.size() % kTabWidth, QLatin1Char(' ')));
        else
            out.append(c);
    }
    return out;
}

// text is set only after the whole file was read, so a failure leaves it as it was.
bool ReadTextFile(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // readAll returns the bytes it got and cannot report a failure itself, so a read that broke
    // off shows only here.
    if (file.error() != QFileDevice::NoError) return false;
    text = platform::FromWindows1252(bytes.toStdString());
    return true;
}

// Only the sign of PrintText's result matters here; the page count is dropped.
TextPrintResult PrintReadText(QPrinter& printer, const QString& text, const QString& path) {
    return PrintText(printer, text, QFileInfo(path).fileName()) < 0
               ? TextPrintResult::kPrinterFailed
               : TextPrintResult::kPrinted;
}

}  // namespace

std::vector<QStringList> LayOutTextPages(const QString& text, int columns, int linesPerPage) {
    // Very small paper can give zero or negative counts. At least 1 keeps the cutting loop moving
    // forward and lets each page take a line.
    columns = std::max(columns, 1);
    linesPerPage = std::max(linesPerPage, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    // A line end closes the last line; it does not start another.
    if (lines.size() > 1 && lines.constLast().isEmpty()) lines.removeLast();

    // A page is opened only when a line arrives and the last page is full, so 120 lines at 60 a
    // page give 2 pages and no empty third.
    std::vector<QStringList> pages(1);
    auto add = [&](const QString& piece) {
        if (pages.back().size() == linesPerPage) pages.emplace_back();
        pages.back().append(piece);
    };
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        line = ExpandTabs(line);
        // The loop below adds nothing for an empty line, which would close up blank lines in
        // print.
        if (line.isEmpty()) {
            add(line);
            continue;
        }
        // Cutting comes after the tabs are expanded, so columns are true widths: 200 characters at
        // 80 columns give pieces of 80, 80 and 40.
        for (qsizetype at = 0; at < line.size(); at += columns) add(line.mid(at, columns));
    }
    return pages;
}

// Returns -1 also when a later page cannot be started or the painter cannot finish, so some pages
// may already have gone to the printer.
int PrintText(QPrinter& printer, const QString& text, const QString& title) {
    QPainter painter;
    if (!painter.begin(&printer)) return -1;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(kPointSize);
    painter.setFont(font);
    // Taken from the painter after its font is set, so the sizes are in the printer's pixels, like
    // the rectangles below.
    const QFontMetrics metrics = painter.fontMetrics();

    // The painter's origin is the corner of the printable area; the margins are measured
    // from the paper's edge.
    const int resolution = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPixels(resolution);
    const QRect printable = layout.paintRectPixels(resolution);
    const int side = static_cast<int>(kSideMargin * resolution);
    const int topBottom = static_cast<int>(kTopBottomMargin * resolution);
    // At 600 dots an inch the side margin is 450 pixels. If the printable area starts 100 pixels
    // in, body starts at 350 once moved to the painter's origin. The intersection keeps the text
    // printable where the printer's own margins are wider.
    QRect body = paper.adjusted(side, topBottom, -side, -topBottom) & printable;
    body.translate(-printable.topLeft());

    const int lineHeight = std::max(metrics.lineSpacing(), 1);
    const int charWidth = std::max(metrics.horizontalAdvance(QLatin1Char('M')), 1);
    const std::vector<QStringList> pages =
        LayOutTextPages(text, body.width() / charWidth, body.height() / lineHeight);

    const QString heading = metrics.elidedText(title, Qt::ElideMiddle, body.width());
    const QRect head(body.left(), std::max(body.top() - 2 * lineHeight, 0), body.width(),
                     lineHeight);
    const QRect foot(body.left(), body.bottom() + lineHeight, body.width(), lineHeight);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // begin has already opened the first page, so newPage is called only between pages.
        if (p > 0 && !printer.newPage()) {
            painter.end();
            return -1;
        }
        painter.drawText(head, Qt::AlignHCenter | Qt::AlignTop, heading);
        // drawText at a point takes y as the baseline; adding the ascent keeps the first line's
        // letters below the body's top.
        int y = body.top() + metrics.ascent();
        for (const QString& line : pages[p]) {
            painter.drawText(body.left(), y, line);
            y += lineHeight;
        }
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("Page %1").arg(p + 1));
    }
    if (!painter.end()) return -1;
    return static_cast<int>(pages.size());
}

TextPrintResult PrintTextFile(QPrinter& printer, const QString& path) {
    QString text;
    if (!ReadTextFile(path, text)) return TextPrintResult::kUnreadable;
    return PrintReadText(printer, text, path);
}

TextPrintResult PrintTextFileWithDialog(const QString& path, QWidget* parent) {
    // Read first, so nobody picks a printer for a file that cannot be printed.
    QString text;
    if (!ReadTextFile(path, text)) return TextPrintResult::kUnreadable;
    QPrinter printer(QPrinter::HighResolution);
    PrepareDefaultPrinter(printer);
    // The dialog works on this same printer object, so the user's choices carry over to the
    // printing below.
    QPrintDialog dialog(&printer, parent);
    if (platform::CurrentUi().ExecDialog(dialog) != QDialog::Accepted)
        return TextPrintResult::kCancelled;
    return PrintReadText(printer, text, path);
}

QString TextPrintFailureText(TextPrintResult result, const QString& path) {
    switch (result) {
        case TextPrintResult::kUnreadable:
            return QStringLiteral("Unable to read the file to print:\n\n%1")
                .arg(QDir::toNativeSeparators(path));
        case TextPrintResult::kPrinterFailed:
            return QStringLiteral(
                "The printer could not be started!\n\nCheck the printer chosen in the print "
                "dialog and try again.");
        // Neither outcome needs a message, so both end in the empty string.
        case TextPrintResult::kPrinted:
        case TextPrintResult::kCancelled:
            break;
    }
    return {};
}

}  // namespace pallix
