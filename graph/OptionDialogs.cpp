/*
 * Opens the properties dialog a command asks for and gives such dialogs their field handling. A
 * field check parses the text into a local number and stores it only when the whole text fits;
 * otherwise Refuse shows the message and the check returns false. Range checks build on the plain
 * ones, so a field gets one message at most. Names pass between Windows-1252 bytes and Unicode
 * text through a pair of converters.
 */
#include "graph/OptionDialogs.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QValidator>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "graph/AxisOpDlg.h"
#include "graph/GraphOpDlgs.h"
#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/SeriesOpDlg.h"
#include "platform/NumberText.h"
#include "platform/UiServices.h"
#include "platform/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

// An unknown command does nothing.
void RunGraphProperties(QWidget* parent, LGView& graph, int command) {
    switch (command) {
        case kAxisPropertiesCmd: {
            CGraphAxisOpDlg dialog(false, parent);
            dialog.SetGraph(&graph);
            // The targets are asked for after SetGraph, since the dialog has no graph to look in
            // before it.
            if (!dialog.TargetAxes().empty()) dialog.DoModal();
            break;
        }
        case kLegendPropertiesCmd: {
            CGraphLegendOpDlg dialog(parent);
            dialog.SetGraph(&graph);
            if (dialog.GetLegend()) dialog.DoModal();
            break;
        }
        case kSeriesPropertiesCmd: {
            CGraphSeriesOpDlg dialog(parent);
            dialog.SetGraph(&graph);
            if (!dialog.TargetSeries().empty()) dialog.DoModal();
            break;
        }
        case kTitlePropertiesCmd: {
            CGraphTitleOpDlg dialog(parent);
            dialog.SetGraph(&graph);
            if (dialog.GetTitle()) dialog.DoModal();
            break;
        }
        case kViewPropertiesCmd: {
            CGraphViewOpDlg dialog(parent);
            dialog.SetGraph(&graph);
            dialog.DoModal();
            break;
        }
        default:
            break;
    }
}

namespace optdlg {

namespace {

// Only blanks around the text that was read.
bool OnlyBlanks(const char* p, const char* end) {
    // The cast matters because UTF-8 bytes above 127 may be negative as char, and isspace is
    // undefined for such values.
    for (; p < end; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

// Needed because from_chars does not skip leading blanks itself.
const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// Reads " -2.5 " by skipping the blank, noting the minus, parsing 2.5 and negating it at the end.
bool ParseDouble(const QString& text, double& value) {
    const std::string bytes = text.toStdString();
    const char* p = SkipBlanks(bytes.data(), bytes.data() + bytes.size());
    const char* end = bytes.data() + bytes.size();
    bool negative = false;
    // from_chars takes no leading plus, so the sign is removed here and applied after the parse.
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    double parsed = 0;
    // from_chars ignores the locale: the decimal separator is a point, and "2,5" stops at the
    // comma and is then refused for the text left over.
    const auto [next, error] = std::from_chars(p, end, parsed, std::chars_format::general);
    // Infinities and not-a-numbers are no numbers to a field.
    if (error != std::errc() || next == p || !std::isfinite(parsed) || !OnlyBlanks(next, end))
        return false;
    // Written on success only, so a refused text leaves the caller's value as it was.
    value = negative ? -parsed : parsed;
    return true;
}

// A minus fails because from_chars accepts none for an unsigned type, "3.5" fails on the text left
// after the 3, and a number too large for unsigned fails with a range error.
bool ParseUnsigned(const QString& text, unsigned& value) {
    const std::string bytes = text.toStdString();
    const char* end = bytes.data() + bytes.size();
    const char* p = SkipBlanks(bytes.data(), end);
    if (p < end && *p == '+') ++p;
    unsigned parsed = 0;
    const auto [next, error] = std::from_chars(p, end, parsed);
    if (error != std::errc() || next == p || !OnlyBlanks(next, end)) return false;
    value = parsed;
    return true;
}

// The result is false in every case, so a check can return this call directly.
bool Refuse(QWidget* dialog, QLineEdit* edit, const QString& text) {
    Message(dialog, text);
    edit->setFocus();
    edit->selectAll();
    return false;
}

}  // namespace

void Message(QWidget* dialog, const QString& text) {
    platform::CurrentUi().MessageBox(dialog, text, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

bool ReadDouble(QWidget* dialog, QLineEdit* edit, double& value) {
    if (ParseDouble(edit->text(), value)) return true;
    return Refuse(dialog, edit, QString::fromUtf8(kEnterNumber));
}

bool ReadDoubleInRange(QWidget* dialog, QLineEdit* edit, double low, double high, double& value) {
    if (!ReadDouble(dialog, edit, value)) return false;
    // Both limits are allowed. The number is already in value at this point, so it stays there
    // even when the range refuses it.
    if (value >= low && value <= high) return true;
    return Refuse(dialog, edit,
                  QString::fromUtf8(kEnterNumberBetween)
                      .arg(NumberText(low, kDoubleDigits), NumberText(high, kDoubleDigits)));
}

bool ReadUnsigned(QWidget* dialog, QLineEdit* edit, unsigned& value) {
    if (ParseUnsigned(edit->text(), value)) return true;
    return Refuse(dialog, edit, QString::fromUtf8(kEnterUnsigned));
}

bool ReadUnsignedInRange(QWidget* dialog, QLineEdit* edit, unsigned low, unsigned high,
                         unsigned& value) {
    if (!ReadUnsigned(dialog, edit, value)) return false;
    if (value >= low && value <= high) return true;
    return Refuse(
        dialog, edit,
        QString::fromUtf8(kEnterIntegerBetween).arg(QString::number(low), QString::number(high)));
}

bool CheckLength(QWidget* dialog, QLineEdit* edit, int limit) {
    // The size counts UTF-16 units, and TextToName writes one byte for each, so the limit also
    // bounds the bytes of the name.
    if (edit->text().size() <= limit) return true;
    return Refuse(dialog, edit, QString::fromUtf8(kEnterNoMoreThan).arg(limit));
}

QString FormatText(const char* format, const QString& text) {
    QString out = QString::fromUtf8(format);
    // Only the first "%s" is replaced, and the text goes in literally: a percent sign within it is
    // not read as a format.
    const qsizetype at = out.indexOf(QStringLiteral("%s"));
    if (at >= 0) out.replace(at, 2, text);
    return out;
}

QString NumberText(double value, int digits) {
    return QString::fromStdString(platform::GeneralText(value, digits));
}

QLineEdit* MakeLimitedEdit(QWidget* parent, int limit) {
    auto* edit = new QLineEdit(parent);
    // setMaxLength would cut a longer text already set, while a validator only restricts typing.
    // The edit is its parent and deletes it.
    edit->setValidator(new MaxLengthValidator(limit, edit));
    return edit;
}

void SetCheck(QCheckBox* box, int state) {
    // Three states are turned off for 0 and 1, so that the user's clicks cannot bring back the
    // undecided mark. Any other value except 2 counts as checked.
    box->setTristate(state == 2);
    box->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
}

int GetCheck(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

QString NameToText(const char* name) { return platform::FromWindows1252(name ? name : ""); }

std::string TextToName(const QString& text) {
    // Built once, on the first call, by decoding each byte and storing the reverse: byte 0x80
    // shows as the euro sign, so that sign is written as 0x80. Byte 0 is left out, and if two
    // bytes gave the same character emplace would keep the lower.
    static const std::unordered_map<char16_t, char> codes = [] {
        std::unordered_map<char16_t, char> map;
        for (int byte = 1; byte < 256; ++byte) {
            const std::string one(1, static_cast<char>(byte));
            const QString shown = platform::FromWindows1252(one);
            if (shown.size() == 1) map.emplace(shown.at(0).unicode(), one[0]);
        }
        return map;
    }();
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Goes by UTF-16 units, so a character stored as a surrogate pair becomes two question marks.
    for (const QChar c : text) {
        const auto found = codes.find(c.unicode());
        out += found == codes.end() ? '?' : found->second;
    }
    return out;
}

}  // namespace optdlg

}  // namespace pallix
