/*
 * Turns a properties command id into one modal dialog that lives on the stack for the length of
 * the call. A dialog is first given the graph and only then asked what it would act on; without a
 * target it is dropped unshown, while the view dialog needs none. The optdlg helpers convert
 * between what a field shows and what is stored: placeholder texts, numbers, check states and pane
 * names. They keep no state between calls.
 */
#include "graph/ui/OptionDialogs.h"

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

#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/ui/AxisOpDlg.h"
#include "graph/ui/GraphOpDlgs.h"
#include "graph/ui/SeriesOpDlg.h"
#include "platform/NumberText.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

void RunGraphProperties(QWidget* parent, LGView& graph, int command) {
    switch (command) {
        case kAxisPropertiesCmd: {
            CGraphAxisOpDlg dialog(false, parent);
            dialog.SetGraph(&graph);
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

QString FormatText(const char* format, const QString& text) {
    QString out = QString::fromUtf8(format);
    // Only the first placeholder is replaced, and a format without one comes back unchanged.
    // Replacing by position means that a percent sign inside the text is not read as a format.
    const qsizetype at = out.indexOf(QStringLiteral("%s"));
    if (at >= 0) out.replace(at, 2, text);
    return out;
}

QString NumberText(double value, int digits) {
    return QString::fromStdString(platform::GeneralText(value, digits));
}

QLineEdit* MakeLimitedEdit(QWidget* parent, int limit) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new MaxLengthValidator(limit, edit));
    return edit;
}

void SetCheck(QCheckBox* box, int state) {
    // A state of 0 or 1 takes the third state away again, so the user's clicks cannot bring back
    // undecided.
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

// A null name reads as an empty text.
QString NameToText(const char* name) { return platform::FromWindows1252(name ? name : ""); }

std::string TextToName(const QString& text) { return platform::ToWindows1252(text); }

}  // namespace optdlg

}  // namespace pallix
