/*
 * Shows measured values against time in a window with a tool bar, status bar and pop-up menu
 * around one chart, in a plain or a humidity variant. Data enters through ResetChart, then
 * AddPoint or AddHumidityPoint, which turn OLE date-times into graph times in seconds. Mouse, key
 * and button handlers share the gesture flags, the rectangle zoom_ and the stack history_ of axis
 * limits. The crosshair, zoom rectangle and marks are plain state that DrawOverlay paints over the
 * chart, and code that scrolls or rescales holds a CrosshairPause meanwhile. Axis dialogs,
 * printing and file output work on the same chart.
 */
#include "applets/common/ui/ChartForm.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QVBoxLayout>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "applets/common/Utilities.h"
#include "applets/common/ui/ConvertError.h"
#include "datamodel/ReadoutJotbook.h"
#include "graph/PrinterSetup.h"
#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"
#include "platform/NumberText.h"
#include "platform/qt/UiServices.h"
#include "services/FileOpenSaveDlg.h"

namespace pallix::applets {

namespace {

// Ties chart pixels to paper size in WriteChartFile, which uses it both for the writer's
// resolution and for the page size; the two must agree or the drawing no longer fills the page.
constexpr int kScreenDpi = 96;
constexpr const char* kDateTimePattern = "%#m/%d/%Y %H:%M:%S";

// ToolIcon needs a case for each value. It has no default branch, so a value without a case gives
// a fully transparent picture.
enum class Glyph {
    Connect,
    Mark,
    Legend,
    Grid,
    Crosshair,
    ZoomRect,
    ZoomOut,
    Top,
    Save,
    Preview,
    Print,
    Exit
};

// The tool bar's pictures, drawn here rather than kept as images.
QIcon ToolIcon(Glyph glyph) {
    // The size matches the icon size set on ToolBar1, so the pictures are not scaled. Coordinates
    // ending in .5 put a one-pixel line on the middle of a pixel, which keeps it sharp under
    // antialiasing.
    QPixmap pixmap(20, 20);
    // A new QPixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    // Draws the lens and handle shared by the two zoom pictures and ends with the thin pen set
    // again, so the sign drawn inside the lens afterwards does not inherit the thick handle pen.
    const auto magnifier = [&p] {
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(Qt::black, 2.5));
        p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
        p.setPen(QPen(Qt::black, 1.2));
    };
    switch (glyph) {
        case Glyph::Connect:
            p.setPen(QPen(Qt::red, 1.5));
            p.drawPolyline(QPolygonF({{2, 15}, {6, 8}, {10, 12}, {14, 4}, {18, 9}}));
            break;
        case Glyph::Mark:
            p.setPen(QPen(Qt::red, 1.5));
            for (const QPointF c : {QPointF(4, 15), QPointF(8, 8), QPointF(12, 12), QPointF(16, 5)})
                p.drawEllipse(c, 2, 2);
            break;
        case Glyph::Legend:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 3.5, 15, 13));
            p.setPen(QPen(Qt::red, 1.5));
            p.drawLine(QPointF(5, 8), QPointF(9, 8));
            p.setPen(QPen(Qt::blue, 1.5));
            p.drawLine(QPointF(5, 12), QPointF(9, 12));
            p.setPen(QPen(Qt::darkGray, 1));
            p.drawLine(QPointF(11, 8), QPointF(15, 8));
            p.drawLine(QPointF(11, 12), QPointF(15, 12));
            break;
        case Glyph::Grid:
            p.setPen(QPen(Qt::darkGray, 1));
            // Runs for 3, 8 and 13, giving three lines each way at 3.5, 8.5 and 13.5.
            for (int i = 3; i <= 17; i += 5) {
                p.drawLine(QPointF(i + 0.5, 2), QPointF(i + 0.5, 18));
                p.drawLine(QPointF(2, i + 0.5), QPointF(18, i + 0.5));
            }
            break;
        case Glyph::Crosshair:
            p.drawLine(QPointF(10, 1), QPointF(10, 19));
            p.drawLine(QPointF(1, 10), QPointF(19, 10));
            p.drawEllipse(QPointF(10, 10), 5, 5);
            break;
        case Glyph::ZoomRect:
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.drawRect(QRectF(1.5, 1.5, 12, 10));
            p.setPen(QPen(Qt::black, 2.5));
            p.drawLine(QPointF(11, 10), QPointF(18, 17));
            break;
        case Glyph::ZoomOut:
            magnifier();
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
            break;
        case Glyph::Top:
            magnifier();
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
            p.drawLine(QPointF(8, 5), QPointF(8, 11));
            p.drawLine(QPointF(5, 5.5), QPointF(11, 5.5));
            break;
        case Glyph::Save:
            p.setBrush(QColor(0x30, 0x50, 0x90));
            p.drawRect(QRectF(2.5, 2.5, 15, 15));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 2.5, 9, 6));
            p.drawRect(QRectF(5.5, 11.5, 9, 6));
            break;
        case Glyph::Preview:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3.5, 1.5, 11, 15));
            p.setPen(QPen(Qt::black, 2));
            p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
            p.drawLine(QPointF(14.5, 14.5), QPointF(18.5, 18.5));
            break;
        case Glyph::Print:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 1.5, 9, 7));
            p.setBrush(Qt::lightGray);
            p.drawRect(QRectF(1.5, 8.5, 17, 7));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 13.5, 9, 5));
            break;
        case Glyph::Exit:
            p.setBrush(QColor(0xB0, 0x80, 0x40));
            p.drawRect(QRectF(3.5, 1.5, 9, 17));
            p.setPen(QPen(Qt::darkGreen, 2));
            p.drawLine(QPointF(9, 10), QPointF(18, 10));
            p.drawLine(QPointF(15, 7), QPointF(18, 10));
            p.drawLine(QPointF(15, 13), QPointF(18, 10));
            break;
    }
    return QIcon(pixmap);
}

QString FloatText(double value) { return QString::fromStdString(platform::GeneralText(value, 15)); }
// Pads to two places for the date and time fields: 7 becomes 07, while a longer number keeps its
// digits.
QString TwoDigits(int value) { return QString::asprintf("%02u", static_cast<unsigned>(value)); }

// The six fields of a date-time row from the local time of a graph time.
void ShowMoment(const std::array<TARGRightJustEdit*, 6>& row, double graphTime) {
    std::tm tm{};
    // Rounding down rather than toward zero keeps times before the zero point in the right second:
    // -0.5 belongs to second -1. When the time cannot be converted the row keeps its old text.
    if (!platform::ToLocal(static_cast<platform::CalTime>(std::floor(graphTime)), tm)) return;
    // The year is written unpadded and counts from 1900 in std::tm, so 100 shows as 2000.
    row[0]->setText(QString::number(tm.tm_year + 1900));
    const int parts[] = {tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    // The parts go one place further along the row than their own index, because row[0] already
    // holds the year.
    for (int i = 0; i < 5; ++i) row[static_cast<std::size_t>(i) + 1]->setText(TwoDigits(parts[i]));
}

// The graph time of the local date and time the six fields name; nothing (after the
// platform's error) when they name none.
std::optional<double> ReadMoment(QWidget* dialog, const std::array<TARGRightJustEdit*, 6>& row) {
    // The order is year, month, day, hour, minute, second, the same as ShowMoment writes.
    int parts[6] = {};
    for (int i = 0; i < 6; ++i) {
        const auto value = StrToInt(dialog, row[static_cast<std::size_t>(i)]->text());
        // Stops at the first field that does not parse, so the later ones are not looked at.
        if (!value) return std::nullopt;
        parts[i] = *value;
    }
    // These two calls serve as a check only; their results are tested and dropped, and the value
    // itself comes from FromLocal below.
    if (!EncodeDate(dialog, parts[0], parts[1], parts[2])) return std::nullopt;
    if (!EncodeTime(dialog, parts[3], parts[4], parts[5])) return std::nullopt;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so year 2000, month 3 is stored as 100 and
    // 2.
    tm.tm_year = parts[0] - 1900;
    tm.tm_mon = parts[1] - 1;
    tm.tm_mday = parts[2];
    tm.tm_hour = parts[3];
    tm.tm_min = parts[4];
    tm.tm_sec = parts[5];
    // A negative value says that it is not known whether daylight saving applies. Leaving the zero
    // from the initialiser would claim standard time, even for a summer date.
    tm.tm_isdst = -1;
    return static_cast<double>(platform::FromLocal(tm));
}

// The dialog's boxes from the axis; the fields open and close as the boxes say.
void FillAxisSettings(TAxisSettingsDialog& d, const TChartAxis& axis) {
    d.AutomaticCheckBox->setChecked(axis.Automatic);
    d.AutomaticMaximumCheckBox->setChecked(axis.AutomaticMaximum);
    d.AutomaticMinimumCheckBox->setChecked(axis.AutomaticMinimum);
    // The separate maximum and minimum boxes can be changed only while the overall automatic box
    // is off.
    d.AutomaticMaximumCheckBox->setEnabled(!axis.Automatic);
    d.AutomaticMinimumCheckBox->setEnabled(!axis.Automatic);
    d.InvertedCheckBox->setChecked(axis.Inverted);
    // An increment of 0 stands for automatic. TakeAxisSettings writes the same 0 back when the box
    // is ticked.
    d.AutomaticIncrementCheckBox->setChecked(axis.Increment == 0);
    // setChecked does not emit clicked, so the click handlers are called by hand. They come last
    // because they go by the boxes set above.
    d.AutomaticMaximumCheckBoxClick();
    d.AutomaticMinimumCheckBoxClick();
    d.AutomaticIncrementCheckBoxClick();
}

using Reader = std::function<std::optional<double>()>;

// The axis from the dialog after OK, in the dialog's order; a field that holds no number
// ends it, what was taken before standing.
void TakeAxisSettings(const TAxisSettingsDialog& d, TChartAxis& axis, const Reader& maximum,
                      const Reader& minimum, const Reader& increment) {
    axis.Automatic = d.AutomaticCheckBox->isChecked();
    if (axis.Automatic) {
        // The limit fields are not read in this case, so unreadable text in them does no harm.
        axis.AutomaticMaximum = axis.AutomaticMinimum = true;
    } else {
        axis.AutomaticMaximum = d.AutomaticMaximumCheckBox->isChecked();
        if (!axis.AutomaticMaximum) {
            const auto value = maximum();
            // Leaving here skips the minimum, the inversion and the increment, while the automatic
            // flags set above stay changed.
            if (!value) return;
            axis.SetMaximum(*value);
        }
        axis.AutomaticMinimum = d.AutomaticMinimumCheckBox->isChecked();
        if (!axis.AutomaticMinimum) {
            const auto value = minimum();
            if (!value) return;
            axis.SetMinimum(*value);
        }
    }
    axis.Inverted = d.InvertedCheckBox->isChecked();
    if (d.AutomaticIncrementCheckBox->isChecked()) {
        // Zero is the mark for automatic that FillAxisSettings tests for.
        axis.Increment = 0;
        return;
    }
    const auto value = increment();
    // A field that does not parse leaves the old increment in force.
    if (value) axis.Increment = *value;
}

}  // namespace

// Turns an OLE date-time, in days, into graph time, in seconds with milliseconds. A value that has
// no calendar fields gives NaN, so callers get a number in every case and must test for it if they
// care.
double GraphTimeFromDateTime(double dateTime) {
    std::tm tm{};
    if (!OleDateTime(OleDateTime::kValid, dateTime).ToFields(tm)) return std::nan("");
    // Lets the conversion work out daylight saving for the date, as in ReadMoment.
    tm.tm_isdst = -1;
    const platform::CalTime whole = platform::FromLocal(tm);
    // The fields hold whole seconds; the milliseconds go on top.
    const double seconds = std::fabs(dateTime - std::trunc(dateTime)) * 86400;
    // Adds the signed distance to the nearest second, rounded to milliseconds: 43200.25 adds 0.25
    // and 43200.75 adds -0.25. This counts on the fields being rounded to the nearest second too.
    // The absolute value above is needed because an OLE date before day zero still has a
    // forward-running time: -1.25 means six in the morning, 21600 seconds.
    return static_cast<double>(whole) + std::round((seconds - std::round(seconds)) * 1000) / 1000;
}

// Drops fractions of a second by rounding down, and returns an empty string when the time cannot
// be converted.
QString FormatChartDateTime(double graphTime) {
    std::tm tm{};
    if (!platform::ToLocal(static_cast<platform::CalTime>(std::floor(graphTime)), tm)) return {};
    return QString::fromStdString(platform::FormatDateTime(tm, kDateTimePattern));
}

// Adds the default extension only if the last path part has no dot. For "a.b/chart" the dot is at
// 1 and the slash at 3, so the extension is added; "a/chart.x" is returned as it is. With neither
// character both searches give -1, and the extension is added as well.
QString ChartFileName(const QString& chosen) {
    const int slash = static_cast<int>(chosen.lastIndexOf(QLatin1Char('/')));
    if (chosen.lastIndexOf(QLatin1Char('.')) > slash) return chosen;
    return chosen + QLatin1Char('.') + QLatin1String(TDataChart::kSaveExtension);
}

// Redrawing erases the crosshair and keeps it off meanwhile.
class TDataChart::CrosshairPause {
  public:
    // The flag is copied to on_ in the initialiser list, before the body clears it; the destructor
    // depends on that copy.
    explicit CrosshairPause(TDataChart& chart) : chart_(chart), on_(chart.crosshairOn_) {
        chart.EraseCrosshair();
        chart.crosshairOn_ = false;
    }
    // Restores the flag but draws nothing, so the crosshair comes back with the next mouse move
    // inside the plot. Pauses may nest: an inner one saves and restores false, and the outermost
    // brings back the real state.
    ~CrosshairPause() { chart_.crosshairOn_ = on_; }
    // A copy would write the flag a second time when destroyed, possibly after the button has
    // changed it.
    CrosshairPause(const CrosshairPause&) = delete;
    CrosshairPause& operator=(const CrosshairPause&) = delete;

  private:
    // Held by reference, so a pause must end before its chart does; here it lives in local scopes
    // only.
    TDataChart& chart_;
    bool on_;
};

// Builds the window from top to bottom: tool bar, chart, status bar, then the menu, dialogs and
// event hooks. The variant is stored first because Humidity() decides many of the steps below.
TDataChart::TDataChart(QWidget* parent, Variant variant)
    : QWidget(parent, Qt::Window), variant_(variant) {
    setWindowTitle(QStringLiteral("Chart"));
    resize(696, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setIconSize(QSize(20, 20));
    // Makes one button and appends it to the bar, so the order of these calls is the order on
    // screen. The handler is passed as a member pointer and run on this window.
    const auto tool = [this](const char* hint, Glyph glyph, bool check,
                             void (TDataChart::*click)()) {
        auto* button = new QToolButton(ToolBar1);
        button->setFixedSize(31, 30);
        button->setIcon(ToolIcon(glyph));
        button->setToolTip(QString::fromLatin1(hint));
        button->setCheckable(check);
        // Keeps the keyboard focus off the buttons, so that pressing one does not draw the arrow
        // keys away from keyPressEvent.
        button->setFocusPolicy(Qt::NoFocus);
        ToolBar1->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, click] { (this->*click)(); });
        return button;
    };
    ConnectPointsToolButton =
        tool("Connect points", Glyph::Connect, true, &TDataChart::ConnectPointsToolButtonClick);
    // Matches the connecting line a new series draws; ResetChart sets the same state again.
    ConnectPointsToolButton->setChecked(true);
    MarkPointsToolButton =
        tool("Mark Points", Glyph::Mark, true, &TDataChart::MarkPointsToolButtonClick);
    ToolButton3 = ToolBar1->addSeparator();
    LegendToolButton =
        tool("Toggle Legend", Glyph::Legend, true, &TDataChart::LegendToolButtonClick);
    // In the humidity variant the button steps through three grid states in CycleGrid, which a
    // two-state button could not show, so there it is an ordinary push button.
    GridToolButton =
        tool("Toggle Grid", Glyph::Grid, !Humidity(), &TDataChart::GridToolButtonClick);
    CrosshairToolButton =
        tool("Show Crosshairs", Glyph::Crosshair, true, &TDataChart::CrosshairToolButtonClick);
    ToolButton6 = ToolBar1->addSeparator();
    ZoomRectangleToolButton =
        tool("Zoom rectangle", Glyph::ZoomRect, false, &TDataChart::Zoomrectangle1Click);
    ZoomOutToolButton =
        tool("Out one zoom level", Glyph::ZoomOut, false, &TDataChart::Outonelevel1Click);
    ZoomTopToolButton = tool("Top level", Glyph::Top, false, &TDataChart::Toplevel1Click);
    ToolButton10 = ToolBar1->addSeparator();
    SaveToolButton = tool("Save to metafile", Glyph::Save, false, &TDataChart::SaveToolButtonClick);
    PreviewToolButton =
        tool("Print preview", Glyph::Preview, false, &TDataChart::PreviewToolButtonClick);
    PrintToolButton = tool("Print", Glyph::Print, false, &TDataChart::PrintToolButtonClick);
    ToolButton1 = ToolBar1->addSeparator();
    ExitToolButton = tool("Exit graph mode", Glyph::Exit, false, &TDataChart::ExitToolButtonClick);
    layout->addWidget(ToolBar1);

    Chart1 = new TChart(true, this);
    Chart1->SetTitleVisible(false);
    Chart1->SetLegendVisible(false);
    if (!Humidity()) {
        Chart1->BottomAxis.LabelsAngle = 90;
        Chart1->BottomAxis.LabelsMultiLine = true;
    }
    layout->addWidget(Chart1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The humidity logger's window has a panel for the right axis's read-out.
    const std::vector<int> widths = Humidity() ? std::vector<int>{150, 75, 75, 150, 150, 50}
                                               : std::vector<int>{150, 75, 150, 150, 50};
    // The order of the widths fixes the indexes used elsewhere. Panel 0 takes the crosshair's time
    // and panel 1 its left-axis value; the humidity variant puts the right-axis value in panel 2,
    // which moves the two label panels from 2 and 3 to 3 and 4.
    for (const int width : widths) {
        auto* panel = new QLabel(StatusBar1);
        panel->setFixedWidth(width);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        StatusBar1->addWidget(panel);
        StatusPanels.push_back(panel);
    }
    layout->addWidget(StatusBar1);

    ZoomPopup = new QMenu(this);
    Zoomrectangle1 = ZoomPopup->addAction(QStringLiteral("Zoom rectangle"));
    Outonelevel1 = ZoomPopup->addAction(QStringLiteral("Out one level"));
    Toplevel1 = ZoomPopup->addAction(QStringLiteral("Top level"));
    // The menu items run the same handlers as the tool buttons, so both ways of zooming behave
    // alike.
    connect(Zoomrectangle1, &QAction::triggered, this, [this] { Zoomrectangle1Click(); });
    connect(Outonelevel1, &QAction::triggered, this, [this] { Outonelevel1Click(); });
    connect(Toplevel1, &QAction::triggered, this, [this] { Toplevel1Click(); });

    // The humidity variant leaves these dialogs null. Chart1DblClick returns before it reaches
    // EditLeftAxis or EditBottomAxis in that variant, and a new caller of those two must keep to
    // this.
    if (!Humidity()) {
        YAxisSettingsDialog = std::make_unique<TYAxisSettingsDialog>();
        XAxisSettingsDialog = std::make_unique<TXAxisSettingsDialog>();
        CalendarDialog = std::make_unique<TCalendarDialog>();
        // A borrowed pointer: this window owns the calendar dialog and the axis dialog only uses
        // it.
        XAxisSettingsDialog->CalendarDialog = CalendarDialog.get();
    }

    ShowMessage = [this](const QString& text) { ShowSimpleMessage(this, text); };

    Chart1->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        Chart1MouseDown(b, s, x, y);
    };
    Chart1->OnMouseMove = [this](Qt::KeyboardModifiers s, int x, int y) {
        Chart1MouseMove(s, x, y);
    };
    Chart1->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        Chart1MouseUp(b, s, x, y);
    };
    Chart1->OnDblClick = [this] { Chart1DblClick(); };
    Chart1->OnClickLegend = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        Chart1ClickLegend(b, s, x, y);
    };
    // The position read-out in Chart1ClickBackground is hooked up in the plain variant only.
    if (!Humidity())
        Chart1->OnClickBackground = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x,
                                           int y) { Chart1ClickBackground(b, s, x, y); };
    Chart1->OnGetAxisLabel = [this](TChartAxis& axis, double value, QString& text) {
        Chart1GetAxisLabel(axis, value, text);
    };
    Chart1->OnBeforeDrawAxes = [this] { Chart1BeforeDrawAxes(); };
    Chart1->OnAfterDraw = [this] {
        // The marks are pixel positions taken from an earlier layout, and a new drawing can move
        // the axes, so they are dropped.
        marks_.clear();
        if (!Humidity()) Chart1AfterDraw();
    };
    Chart1->OnPaintOverlay = [this](QPainter& painter) { DrawOverlay(painter); };

    // Both calls touch buttons and menu items, so they must come after the tool bar and the menu
    // are built. At the start there is neither a rectangle to zoom to nor a level to go back to.
    EnableZoomRectangle(false);
    EnableZoomOut(false);
}

TDataChart::~TDataChart() = default;

// ---- what the export calls

void TDataChart::ResetChart(const std::string& title, const std::string& leftAxisTitle) {
    // Removes the earlier series, so references to them end here. Afterwards exactly one series
    // exists, at index 0, which AddPoint fills.
    Chart1->FreeAllSeries();
    TChartSeries& series = Chart1->AddSeries();
    series.SetColor(Qt::red);
    series.SetTitle(QString::fromStdString(title));
    series.SetPointerVisible(false);
    // The buttons show what the new series draws.
    ConnectPointsToolButton->setChecked(true);
    MarkPointsToolButton->setChecked(false);
    // The title has a second use: its first line becomes the suggested file name and the document
    // title when the chart is saved.
    Chart1->SetTitle(QString::fromStdString(title));
    Chart1->SetTitleVisible(true);
    Chart1->LeftAxis.Title = QString::fromStdString(leftAxisTitle);
    Chart1->Invalidate();
}

// Needs a ResetChart call first; without a series it returns false and drops the point.
bool TDataChart::AddPoint(double dateTime, double value) {
    if (Chart1->SeriesCount() == 0) return false;
    Chart1->Series(0).AddXY(GraphTimeFromDateTime(dateTime), value);
    return true;
}

namespace {

// Small dots in the line's colour, shown.
void MarkWithDots(TChartSeries& series) {
    series.SetPointerStyle(TChartSeries::Style::SmallDot);
    series.SetPointer(3, true);
    // A default QColor is invalid and so names no colour of its own, which leaves the dots to
    // follow the line.
    series.SetPointerColor(QColor());
    series.SetPointerVisible(true);
}

}  // namespace

// Sets up two curves by running the one-axis version first, which leaves one series, and then
// adding the second at index 1. AddPoint and AddHumidityPoint rely on those two positions.
void TDataChart::ResetChart(const std::string& title, const std::string& leftAxisTitle,
                            const std::string& rightAxisTitle) {
    ResetChart(title, leftAxisTitle);
    // This reference is used again after AddSeries below, so it depends on the chart keeping
    // existing series in place when one is added.
    TChartSeries& temperature = Chart1->Series(0);
    // Replaces the chart title that the first version gave the series, so that the two curves are
    // told apart by their axis names.
    temperature.SetTitle(QString::fromStdString(leftAxisTitle));
    TChartSeries& humidity = Chart1->AddSeries();
    humidity.SetColor(QColor(0, 128, 0));
    humidity.SetTitle(QString::fromStdString(rightAxisTitle));
    humidity.SetOnRightAxis(true);
    for (TChartSeries* series : {&temperature, &humidity}) MarkWithDots(*series);
    Chart1->RightAxis.Title = QString::fromStdString(rightAxisTitle);
    Chart1->RightAxis.SetVisible(true);
}

// Needs the ResetChart with two axis titles. After the one-axis version only one series exists, so
// this returns false and adds nothing.
bool TDataChart::AddHumidityPoint(double dateTime, double value) {
    if (Chart1->SeriesCount() < 2) return false;
    Chart1->Series(1).AddXY(GraphTimeFromDateTime(dateTime), value);
    return true;
}

void TDataChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Humidity()) FormShow();
}

// Puts the grid cycle back to its start, so the next press of the grid button goes to state 1, the
// left axis's grid.
void TDataChart::FormShow() { gridCycle_ = 0; }

// ---- mouse

void TDataChart::Chart1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    // A press starts at most one gesture, which Chart1MouseMove carries on and Chart1MouseUp ends.
    // The left button draws a rectangle when there is none, moves it when pressed inside it and
    // drops it when pressed outside. The right button pans or opens the menu.
    const TChartRect plot = Chart1->ChartRect();
    if (!IsPointInRect(plot.Left, plot.Top, plot.Right, plot.Bottom, x, y)) return;
    if (button == Qt::LeftButton) {
        // An all-zero rectangle means that none exists. A press at 100, 80 stores {100, 80, 100,
        // 80}, which is no longer empty but has no area, so nothing is painted until the mouse
        // moves.
        if (zoom_ == TChartRect{}) {
            zoom_ = {x, y, x, y};
            anchorX_ = x, anchorY_ = y;
            drawing_ = true;
        } else if (IsPointInRect(zoom_.Left, zoom_.Top, zoom_.Right, zoom_.Bottom, x, y)) {
            moving_ = true;
            anchorX_ = x, anchorY_ = y;
        } else if (zoom_.Right > zoom_.Left && zoom_.Bottom > zoom_.Top) {
            EraseZoomRectangle();
            ForgetZoomRectangle();
            anchorX_ = anchorY_ = 0;
            EnableZoomRectangle(false);
        }
    } else if (button == Qt::RightButton) {
        // Notes the start only. Whether this becomes a pan or a menu click is settled by the moves
        // that follow and by Chart1MouseUp.
        anchorX_ = x, anchorY_ = y;
        panning_ = true;
    }
}

void TDataChart::Chart1MouseMove(Qt::KeyboardModifiers, int x, int y) {
    const TChartRect plot = Chart1->ChartRect();
    if (crosshairOn_) {
        if (IsPointInRect(plot.Left, plot.Top, plot.Right, plot.Bottom, x, y)) {
            crosshairDrawn_ = true;
            crossX_ = x, crossY_ = y;
            // Only asks for a repaint; DrawOverlay then paints the lines at the stored position.
            Chart1->update();
            // CalcPosPoint turns a pixel into an axis value, so the panels show what lies under
            // the pointer, not the nearest data point.
            StatusPanels[0]->setText(FormatChartDateTime(Chart1->BottomAxis.CalcPosPoint(x)));
            StatusPanels[1]->setText(QString::asprintf("%.2lf", Chart1->LeftAxis.CalcPosPoint(y)));
            if (Humidity())
                StatusPanels[2]->setText(
                    QString::asprintf("%.0lf", Chart1->RightAxis.CalcPosPoint(y)));
        } else {
            // Outside the plot the lines go, while the panels keep the last values read.
            EraseCrosshair();
        }
    }
    if (drawing_) {
        EraseZoomRectangle();
        // Holds the corner inside the plot when the pointer leaves it: with a plot from 50 to 600,
        // a pointer at 700 counts as 599.
        x = std::clamp(x, plot.Left, plot.Right - 1);
        y = std::clamp(y, plot.Top, plot.Bottom - 1);
        // Sorts the corners so that a drag works in any direction: anchor 200, 150 and pointer
        // 120, 90 give {120, 90, 200, 150}. The zoom code relies on Left not exceeding Right, nor
        // Top exceeding Bottom.
        zoom_ = {std::min(anchorX_, x), std::min(anchorY_, y), std::max(anchorX_, x),
                 std::max(anchorY_, y)};
        zoomDrawn_ = zoom_.Right > zoom_.Left && zoom_.Bottom > zoom_.Top;
        Chart1->update();
    } else if (moving_) {
        int dx = x - anchorX_, dy = y - anchorY_;
        EraseZoomRectangle();
        // Cuts the step short at the plot's edges so the rectangle keeps its size. With the plot's
        // left at 50, the rectangle's at 60 and a step of -25, the step becomes -10 and the
        // rectangle stops at 50.
        if (plot.Left >= zoom_.Left + dx) dx = plot.Left - zoom_.Left;
        if (plot.Top >= zoom_.Top + dy) dy = plot.Top - zoom_.Top;
        if (zoom_.Right + dx >= plot.Right) dx = plot.Right - zoom_.Right;
        if (zoom_.Bottom + dy >= plot.Bottom) dy = plot.Bottom - zoom_.Bottom;
        zoom_ = {zoom_.Left + dx, zoom_.Top + dy, zoom_.Right + dx, zoom_.Bottom + dy};
        // The anchor follows the pointer even when the step was cut, so the next step is measured
        // from here and not from the start of the drag.
        anchorX_ = x, anchorY_ = y;
        zoomDrawn_ = true;
        Chart1->update();
    }
    if (panning_ && Humidity()) {
        // Tells Chart1MouseUp that the right button was used for a pan, so no menu opens.
        panned_ = true;
        CrosshairPause pause(*this);
        for (TChartAxis* axis :
             {&Chart1->LeftAxis, &Chart1->TopAxis, &Chart1->RightAxis, &Chart1->BottomAxis}) {
            if (!axis->Visible()) continue;
            // The offset is the value under the old position minus the value under the new one. On
            // an axis with 100 units over 500 pixels, dragging from 250 to 200 gives 50 - 40 = 10
            // units, so the curve goes along with the pointer.
            const double offset = axis->Horizontal()
                                      ? axis->CalcPosPoint(anchorX_) - axis->CalcPosPoint(x)
                                      : axis->CalcPosPoint(anchorY_) - axis->CalcPosPoint(y);
            axis->Scroll(offset, true);
        }
        // Each move pans from the last position, so the anchor must advance or the distance would
        // be counted again.
        anchorX_ = x, anchorY_ = y;
    } else if (panning_) {
        panned_ = true;
        TChartAxis& left = Chart1->LeftAxis;
        TChartAxis& bottom = Chart1->BottomAxis;
        // Both offsets are worked out before either axis scrolls, so they refer to the scale that
        // was on screen when the mouse moved.
        const double dy = left.CalcPosPoint(anchorY_) - left.CalcPosPoint(y);
        const double dx = bottom.CalcPosPoint(anchorX_) - bottom.CalcPosPoint(x);
        CrosshairPause pause(*this);
        if (left.Visible()) left.Scroll(dy, false);
        if (bottom.Visible()) bottom.Scroll(dx, false);
        anchorX_ = x, anchorY_ = y;
    }
}

void TDataChart::Chart1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == Qt::LeftButton && drawing_) {
        // Either side below 5 pixels is enough to discard the rectangle, so one of 4 by 100 goes
        // while one of 5 by 5 stays and can be zoomed to.
        if (zoom_.Right - zoom_.Left < 5 || zoom_.Bottom - zoom_.Top < 5) {
            // A rectangle too small to zoom to goes from the screen too.
            EraseZoomRectangle();
            ForgetZoomRectangle();
        } else {
            EnableZoomRectangle(true);
        }
    }
    if (button == Qt::RightButton) {
        // After a pan the release just clears the flag. Without one, the menu opens if the button
        // was pressed in the plot and released within 4 pixels of that point.
        if (panned_) {
            panned_ = false;
        } else if (panning_ && std::abs(x - anchorX_) <= 4 && std::abs(y - anchorY_) <= 4) {
            ZoomPopup->popup(Chart1->mapToGlobal(QPoint(x, y)));
        }
    }
    // Kept for Chart1DblClick, which is given no position or button of its own. A double click is
    // reported after the first release, so these values belong to it.
    releaseX_ = x, releaseY_ = y;
    releaseButton_ = button;
    // Releasing either button ends every gesture, including one begun with the other button.
    drawing_ = moving_ = panning_ = false;
}

void TDataChart::Chart1DblClick() {
    if (releaseButton_ != Qt::LeftButton) return;
    const int x = releaseX_, y = releaseY_;
    // A double click inside the rectangle zooms to it and takes precedence over the axis areas.
    if (zoom_.Right > zoom_.Left && zoom_.Bottom > zoom_.Top &&
        IsPointInRect(zoom_.Left, zoom_.Top, zoom_.Right, zoom_.Bottom, x, y)) {
        ZoomToRectangle();
        return;
    }
    // The humidity variant has no axis dialogs, so only the zoom above applies to it.
    if (Humidity()) return;
    const TChartRect plot = Chart1->ChartRect();
    const TChartRect bounds = Chart1->ChartBounds();
    const TChartAxis& left = Chart1->LeftAxis;
    const TChartAxis& bottom = Chart1->BottomAxis;
    const TChartAxis& right = Chart1->RightAxis;
    const TChartAxis& top = Chart1->TopAxis;
    // Each axis answers in the strip between its line and the chart's outer edge, along the length
    // of the plot. Hidden axes are passed over. Left and bottom open a dialog, right and top only
    // show a message.
    if (left.Visible() && IsPointInRect(bounds.Left, plot.Top, left.PosAxis, plot.Bottom, x, y))
        EditLeftAxis();
    else if (bottom.Visible() &&
             IsPointInRect(plot.Left, bottom.PosAxis, plot.Right, bounds.Bottom, x, y))
        EditBottomAxis();
    else if (right.Visible() &&
             IsPointInRect(right.PosAxis, plot.Top, bounds.Right, plot.Bottom, x, y))
        ShowMessage(QStringLiteral("Change Right Axis Settings"));
    else if (top.Visible() && IsPointInRect(plot.Left, bounds.Top, plot.Right, top.PosAxis, x, y))
        ShowMessage(QStringLiteral("Change Top Axis Settings"));
}

void TDataChart::Chart1ClickLegend(Qt::MouseButton, Qt::KeyboardModifiers, int, int y) {
    const TChartRect legend = Chart1->LegendRect();
    const int count = Chart1->SeriesCount();
    if (count == 0) return;
    // Treats the legend as equal rows, one per series. With a top of 100, a bottom of 160 and
    // three series a row is 20 high, and a click at 145 gives 45 / 20 = 2, the third series.
    const int row = (legend.Bottom - legend.Top) / count;
    // Prevents a division by zero when the legend is lower in pixels than the number of series.
    if (row <= 0) return;
    const int index = (y - legend.Top) / row;
    // The division can leave pixels over at the bottom: at a height of 62 with three rows, an
    // offset of 61 gives 3, which is no series.
    if (index < 0 || index >= count) return;
    for (int i = 0; i < count; ++i) {
        TChartSeries& series = Chart1->Series(i);
        // At most one series stays thick after a click. The chosen one switches between widths 2
        // and 0, and the others go back to 0.
        if (i != index)
            series.SetLineWidth(0);
        else
            series.SetLineWidth(series.LineWidth() > 1 ? 0 : 2);
    }
}

void TDataChart::Chart1ClickBackground(Qt::MouseButton, Qt::KeyboardModifiers shift, int x, int y) {
    // The layout figures appear only on a click with Shift held.
    if (!(shift & Qt::ShiftModifier)) return;
    const TChartRect plot = Chart1->ChartRect();
    const TChartRect bounds = Chart1->ChartBounds();
    const auto show = [this](const std::string& text) {
        ShowMessage(QString::fromStdString(text));
    };
    show(FormattedMessageText("X: %d   Y: %d", x, y));
    show(FormattedMessageText("Margins:   %d, %d, %d, %d", Chart1->MarginLeft, Chart1->MarginTop,
                              Chart1->MarginRight, Chart1->MarginBottom));
    show(FormattedMessageText("Bounds:    %d, %d, %d, %d", bounds.Left, bounds.Top, bounds.Right,
                              bounds.Bottom));
    show(FormattedMessageText("Rect:    %d, %d, %d, %d", plot.Left, plot.Top, plot.Right,
                              plot.Bottom));
    show(FormattedMessageText("Chart->Height=%d, ChartHeight=%d", Chart1->height(),
                              plot.Bottom - plot.Top));
    show(FormattedMessageText("Chart->Width=%d, ChartWidth=%d", Chart1->width(),
                              plot.Right - plot.Left));
    // Each format must take exactly three whole numbers, since the loop below passes the axis,
    // label and title positions to all of them.
    const std::pair<const char*, const TChartAxis*> axes[] = {
        {"Left axis positions: axis=%d, labels=%d, title=%d", &Chart1->LeftAxis},
        {"Top axis positions: axis=%d, labels=%d, title=%d", &Chart1->TopAxis},
        {"Right axis positions: axis=%d, labels=%d, title=%d", &Chart1->RightAxis},
        {"Bottom axis positions: axis=%d, labels=%d, title=%d", &Chart1->BottomAxis}};
    for (const auto& [format, axis] : axes)
        show(FormattedMessageText(format, axis->PosAxis, axis->PosLabels, axis->PosTitle));
    // DrawOverlay paints these as upright lines at the left axis's title and label positions,
    // until OnAfterDraw clears them.
    marks_ = {{Chart1->LeftAxis.PosTitle, Qt::cyan}, {Chart1->LeftAxis.PosLabels, Qt::green}};
    Chart1->update();
}

void TDataChart::Chart1GetAxisLabel(TChartAxis& axis, double, QString& text) {
    // The other axes keep the text the chart proposes.
    if (&axis != &Chart1->BottomAxis) return;
    // The meaning of the count depends on its being back at zero before the bottom labels are run
    // through again.
    ++labelCount_;
    if (labelCount_ == 1) {
        // The first two labels keep their full text and are copied to the status bar, the first to
        // the right-hand panel of the pair and the second to the one on its left.
        StatusPanels[Humidity() ? 4 : 3]->setText(text);
    } else if (labelCount_ == 2) {
        StatusPanels[Humidity() ? 3 : 2]->setText(text);
    } else {
        // From the third label on, the date is cut away: a text ending in " 08:30:00" shrinks to
        // 08:30:00. A label at midnight keeps its date, so a change of day stays visible. Text
        // without a blank is left alone.
        const auto blank = text.indexOf(QLatin1Char(' '));
        if (blank < 0) return;
        const QString time = text.mid(blank + 1, 8);
        if (time != QLatin1String("00:00:00")) text = time;
    }
}

// ---- keys

void TDataChart::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    FormKeyDown(key);
    // FormKeyDown sets the key to 0 when it has used it. Other keys go on to QWidget, so its
    // normal handling still works.
    if (key == 0)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TDataChart::FormKeyDown(int& key) {
    switch (key) {
        case Qt::Key_Left:
            // The two numbers are pixel positions whose values are subtracted. Swapping them
            // reverses the direction, so Left and Right, like Up and Down, differ only in their
            // order.
            ScrollHorizontally(0, 10);
            break;
        case Qt::Key_Right:
            ScrollHorizontally(10, 0);
            break;
        case Qt::Key_Up:
            ScrollVertically(0, 10);
            break;
        case Qt::Key_Down:
            ScrollVertically(10, 0);
            break;
        default:
            return;
    }
    key = 0;
}

void TDataChart::ScrollHorizontally(int a, int b) {
    // The step is the value at pixel a minus the value at pixel b, so it stays ten pixels on
    // screen at any zoom. With 100 units over 500 pixels, 0 and 10 give -2 units.
    CrosshairPause pause(*this);
    for (TChartAxis* axis : {&Chart1->TopAxis, &Chart1->BottomAxis})
        if (axis->Visible()) axis->Scroll(axis->CalcPosPoint(a) - axis->CalcPosPoint(b), true);
}

void TDataChart::ScrollVertically(int a, int b) {
    // Works like ScrollHorizontally, but pixel rows count downward while values normally rise
    // upward, so 0 and 10 give a positive step here.
    CrosshairPause pause(*this);
    for (TChartAxis* axis : {&Chart1->LeftAxis, &Chart1->RightAxis})
        if (axis->Visible()) axis->Scroll(axis->CalcPosPoint(a) - axis->CalcPosPoint(b), true);
}

// ---- zooming

SaveScale TDataChart::CurrentScale() const {
    // Slot 0 is the left axis, 2 the right and 3 the bottom; ZoomOutOneLevel reads the same slots.
    // Only limits are stored, so an increment or inversion set in a dialog is not part of a level.
    SaveScale scale;
    scale.Scale[0] = {Chart1->LeftAxis.Minimum(), Chart1->LeftAxis.Maximum()};
    if (Humidity()) scale.Scale[2] = {Chart1->RightAxis.Minimum(), Chart1->RightAxis.Maximum()};
    scale.Scale[3] = {Chart1->BottomAxis.Minimum(), Chart1->BottomAxis.Maximum()};
    return scale;
}

// Has to run before the axes change, because it saves the limits in force at that moment.
void TDataChart::PushScale() {
    history_.push_back(CurrentScale());
    // The history has a level to go back to.
    EnableZoomOut(true);
}

void TDataChart::ZoomToRectangle() {
    // The menu, the button and a double click all lead here, so a missing or flat rectangle is
    // turned away before anything is saved.
    if (zoom_.Right <= zoom_.Left || zoom_.Bottom <= zoom_.Top) return;
    PushScale();
    // Only hides the rectangle. Its corners are still needed by ZoomRect, which is why
    // ForgetZoomRectangle waits until after the zoom.
    EraseZoomRectangle();
    {
        CrosshairPause pause(*this);
        Chart1->ZoomRect(zoom_);
    }
    ForgetZoomRectangle();
    // A gesture left open would go on working with a rectangle that no longer exists.
    drawing_ = moving_ = panning_ = panned_ = false;
    EnableZoomRectangle(false);
}

void TDataChart::ZoomOutOneLevel() {
    if (history_.empty()) return;
    // Copied before pop_back, which destroys the stored element.
    const SaveScale scale = history_.back();
    history_.pop_back();
    {
        CrosshairPause pause(*this);
        Chart1->LeftAxis.SetMinMax(scale.Scale[0][0], scale.Scale[0][1]);
        if (Humidity()) Chart1->RightAxis.SetMinMax(scale.Scale[2][0], scale.Scale[2][1]);
        Chart1->BottomAxis.SetMinMax(scale.Scale[3][0], scale.Scale[3][1]);
    }
    // After the last level is taken, nothing is left to go back to, and the zoom-out commands
    // close.
    if (history_.empty()) EnableZoomOut(false);
}

void TDataChart::ZoomToTopLevel() {
    // The saved levels are dropped without being applied; UndoZoom brings back the full view in
    // one step.
    history_.clear();
    {
        CrosshairPause pause(*this);
        Chart1->UndoZoom();
    }
    EnableZoomOut(false);
}

// Keeps the tool button and the menu item in step; change either only through here.
void TDataChart::EnableZoomRectangle(bool enabled) {
    ZoomRectangleToolButton->setEnabled(enabled);
    Zoomrectangle1->setEnabled(enabled);
}

// Covers both ways out, one level and top level, since each makes sense only after PushScale has
// saved something.
void TDataChart::EnableZoomOut(bool enabled) {
    for (QToolButton* button : {ZoomOutToolButton, ZoomTopToolButton}) button->setEnabled(enabled);
    for (QAction* item : {Outonelevel1, Toplevel1}) item->setEnabled(enabled);
}

// Hides the rectangle but keeps its corners, so that a drag can change them and show it again.
// ForgetZoomRectangle is the one that gives up the rectangle itself.
void TDataChart::EraseZoomRectangle() {
    if (!zoomDrawn_) return;
    zoomDrawn_ = false;
    Chart1->update();
}

void TDataChart::ForgetZoomRectangle() {
    zoom_ = {};
    zoomDrawn_ = false;
}

void TDataChart::EraseCrosshair() {
    // The repaint is queued, not done at once, so it already sees the cleared flag below. Without
    // a visible crosshair no repaint is asked for.
    if (crosshairDrawn_) Chart1->update();
    crosshairDrawn_ = false;
    crossX_ = crossY_ = -1;
}

void TDataChart::DrawOverlay(QPainter& painter) {
    const TChartRect plot = Chart1->ChartRect();
    // The marks come before the change of composition mode, so they appear in their own colours.
    for (const auto& [x, colour] : marks_) {
        painter.setPen(QPen(colour, 1));
        painter.drawLine(x, plot.Top, x, plot.Bottom - 1);
    }
    // Lines that show on any background, as an inverting pen draws them.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // Under this mode a black source inverts what lies beneath: white turns black and black turns
    // white. Another pen colour would not give a plain inversion. Width 0 is Qt's pen of one pixel
    // at any scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    if (crosshairDrawn_) {
        // Starts and ends one pixel inside the plot, which leaves its frame untouched.
        painter.drawLine(crossX_, plot.Top + 1, crossX_, plot.Bottom - 1);
        painter.drawLine(plot.Left + 1, crossY_, plot.Right - 1, crossY_);
    }
    // Qt's outline is one pixel wider than the QRect given, hence the -1. From 100 to 150 the
    // width passed is 49, and the outline covers columns 100 to 149, with Right itself outside.
    if (zoomDrawn_)
        painter.drawRect(QRect(zoom_.Left, zoom_.Top, zoom_.Right - zoom_.Left - 1,
                               zoom_.Bottom - zoom_.Top - 1));
}

// ---- tool buttons

void TDataChart::ConnectPointsToolButtonClick() {
    // A checkable button has already changed state when clicked arrives, so isChecked gives the
    // new setting.
    for (int i = 0; i < Chart1->SeriesCount(); ++i)
        Chart1->Series(i).SetLineVisible(ConnectPointsToolButton->isChecked());
}

void TDataChart::MarkPointsToolButtonClick() {
    // The plain variant shows or hides its markers, whereas the humidity variant always shows them
    // and only changes their look.
    if (Humidity()) return MarkPointsBothSeries();
    for (int i = 0; i < Chart1->SeriesCount(); ++i) {
        TChartSeries& series = Chart1->Series(i);
        series.SetPointer(2, false);
        series.SetPointerVisible(MarkPointsToolButton->isChecked());
    }
}

void TDataChart::LegendToolButtonClick() {
    Chart1->SetLegendVisible(LegendToolButton->isChecked());
}

void TDataChart::MarkPointsBothSeries() {
    // Pressed, the markers are hollow red circles of size 2; released, they are dots of size 3.
    const bool down = MarkPointsToolButton->isChecked();
    for (int i = 0; i < Chart1->SeriesCount(); ++i) {
        TChartSeries& series = Chart1->Series(i);
        // Released, the marks go back to dots but keep the pressed state's colour and brush.
        if (down) {
            series.SetPointerStyle(TChartSeries::Style::Circle);
            series.SetPointerColor(Qt::red);
            series.SetPointer(2, false);
        } else {
            series.SetPointerStyle(TChartSeries::Style::SmallDot);
            // Passes the current fill setting back in, because SetPointer sets size and fill
            // together.
            series.SetPointer(3, series.PointerFilled());
        }
        series.SetPointerVisible(true);
    }
}

void TDataChart::CycleGrid() {
    // Runs through none, left with bottom, right with bottom, and back to none. The left and right
    // grids are never on together, so their differing steps do not overlap.
    gridCycle_ = (gridCycle_ + 1) % 3;
    Chart1->LeftAxis.GridVisible = gridCycle_ == 1;
    Chart1->RightAxis.GridVisible = gridCycle_ == 2;
    Chart1->BottomAxis.GridVisible = gridCycle_ != 0;
    Chart1->Invalidate();
}

void TDataChart::GridToolButtonClick() {
    if (Humidity()) return CycleGrid();
    Chart1->LeftAxis.GridVisible = GridToolButton->isChecked();
    Chart1->BottomAxis.GridVisible = GridToolButton->isChecked();
    Chart1->Invalidate();
}

void TDataChart::CrosshairToolButtonClick() {
    crosshairOn_ = CrosshairToolButton->isChecked();
    // Switching off removes the lines at once. Switching on draws nothing until the mouse moves
    // over the plot.
    if (!crosshairOn_) EraseCrosshair();
}

// ---- axis dialogs

void TDataChart::EditLeftAxis() {
    // Fills the dialog from the axis, runs it, and hands ApplyAxisSettings three functions that
    // read the fields. The texts are not parsed unless the chosen boxes call for them.
    TYAxisSettingsDialog& d = *YAxisSettingsDialog;
    TChartAxis& axis = Chart1->LeftAxis;
    d.MaximumEdit->setText(FloatText(axis.Maximum()));
    d.MinimumEdit->setText(FloatText(axis.Minimum()));
    d.IncrementEdit->setText(axis.Increment == 0 ? QStringLiteral("0") : FloatText(axis.Increment));
    FillAxisSettings(d, axis);
    // 1 is QDialog::Accepted. Any other result leaves the axis and the zoom history as they were.
    if (platform::CurrentUi().ExecDialog(d) != 1) return;
    // Makes a reader for one field. The field pointer is captured by value, because the parameter
    // is gone by the time the reader runs.
    const auto number = [&d](QLineEdit* edit) {
        return [&d, edit] { return StrToFloat(&d, edit->text()); };
    };
    ApplyAxisSettings(d, axis, number(d.MaximumEdit), number(d.MinimumEdit),
                      number(d.IncrementEdit));
}

void TDataChart::EditBottomAxis() {
    TXAxisSettingsDialog& d = *XAxisSettingsDialog;
    TChartAxis& axis = Chart1->BottomAxis;
    ShowMoment(d.MaxFields, axis.Maximum());
    ShowMoment(d.MinFields, axis.Minimum());
    // The increment as whole days, hours, minutes and seconds.
    const auto seconds = static_cast<long long>(std::llround(axis.Increment));
    // An increment of 93784 seconds shows as 1 day, 2 hours, 3 minutes and 4 seconds; the
    // remainders keep hours below 24 and the others below 60. The increment reader below adds the
    // parts up again.
    d.IncDayEdit->setText(QString::number(seconds / 86400));
    d.IncHourEdit->setText(TwoDigits(static_cast<int>(seconds / 3600 % 24)));
    d.IncMinuteEdit->setText(TwoDigits(static_cast<int>(seconds / 60 % 60)));
    d.IncSecondEdit->setText(TwoDigits(static_cast<int>(seconds % 60)));
    FillAxisSettings(d, axis);
    if (platform::CurrentUi().ExecDialog(d) != 1) return;
    const auto increment = [&d]() -> std::optional<double> {
        double total = 0;
        const int unit[] = {86400, 3600, 60, 1};
        // IncFields must hold day, hour, minute and second in that order, and no more than four
        // fields, to match the unit table. Parts are not limited, so 30 hours counts as 108000
        // seconds. A sum of 0 is the same value that stands for automatic.
        for (std::size_t i = 0; i < d.IncFields.size(); ++i) {
            const auto value = StrToInt(&d, d.IncFields[i]->text());
            if (!value) return std::nullopt;
            total += static_cast<double>(*value) * unit[i];
        }
        return total;
    };
    ApplyAxisSettings(
        d, axis, [&d] { return ReadMoment(&d, d.MaxFields); },
        [&d] { return ReadMoment(&d, d.MinFields); }, increment);
}

// Shared end of both axis dialogs after OK. The old limits are saved before the axis changes, so
// one zoom-out step brings them back; the level is added even when a field then fails to parse.
void TDataChart::ApplyAxisSettings(const TAxisSettingsDialog& d, TChartAxis& axis,
                                   const std::function<std::optional<double>()>& maximum,
                                   const std::function<std::optional<double>()>& minimum,
                                   const std::function<std::optional<double>()>& increment) {
    PushScale();
    EnableZoomRectangle(false);
    CrosshairPause pause(*this);
    TakeAxisSettings(d, axis, maximum, minimum, increment);
    // Needed even if reading stopped early, since the settings taken before that point stand.
    Chart1->Invalidate();
}

// ---- printing and saving

bool TDataChart::PrintChartOn(QPrinter& printer) {
    // Gives the chart its proper size and position even if the window has not been shown yet.
    if (layout()) layout()->activate();
    // Set before the painter starts, because a change made during painting would not apply to the
    // page already begun.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    Chart1->Draw(painter, QRect(0, 0, printer.width() - 1, printer.height() - 1));
    return painter.end();
}

void TDataChart::PrintChart() {
    // Screen resolution keeps sizes given in pixels, such as pen widths, in a sensible proportion
    // to the page; at a printer's full resolution they would come out very thin.
    QPrinter printer(QPrinter::ScreenResolution);
    PrepareDefaultPrinter(printer);
    if (!PrintChartOn(printer))
        ShowPlatformError(this, QStringLiteral("There is no default printer currently selected"));
}

void TDataChart::PreviewChart() {
    QPrinter printer(QPrinter::ScreenResolution);
    PrepareDefaultPrinter(printer);
    // Set before the dialog is made, so that it opens with a landscape page. PrintChartOn sets it
    // again on the printer it is handed.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    // The preview emits this signal whenever it needs the page again, for example after a change
    // of page settings, so the chart is drawn anew each time.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PrintChartOn(*target); });
    platform::CurrentUi().ExecDialog(preview);
}

// Writes the chart as a one-page PDF of the same size as on screen. QSaveFile collects the output
// in a temporary file, so an existing file is replaced only when commit succeeds.
bool TDataChart::WriteChartFile(const QString& path) {
    if (layout()) layout()->activate();
    const QSize size = Chart1->size();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    {
        // The inner block ends the writer before commit, so that it has finished with the file by
        // then.
        QPdfWriter writer(&file);
        writer.setResolution(kScreenDpi);
        // Pixels become points, 72 to the inch: 696 pixels at 96 dpi give 522 points. With the
        // writer at the same dpi and no margins, one drawing unit is one chart pixel. ExactMatch
        // stops Qt from choosing a similar standard paper size.
        writer.setPageSize(QPageSize(QSizeF(size) * 72.0 / kScreenDpi, QPageSize::Point, QString(),
                                     QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(Chart1->Title().section(QLatin1Char('\n'), 0, 0));
        QPainter painter;
        if (!painter.begin(&writer)) {
            // Gives up the temporary file, leaving whatever was at the path as it was.
            file.cancelWriting();
            return false;
        }
        Chart1->Draw(painter, QRect(QPoint(0, 0), size));
        painter.end();
    }
    // Reports success only if the writing and the final rename both worked.
    return file.commit();
}

// Asks for a file name and hands it to WriteChartFile, so what is saved is a PDF, whatever the
// method's name suggests. Cancelling ends it without creating a file.
void TDataChart::SaveChartAsMetafile() {
    // Made only now: a file dialog lists a folder as it is built, and a slow or blocking
    // one must not hold up the window's start.
    QFileDialog dialog(this, QString(), QCoreApplication::applicationDirPath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QLatin1String(kSaveExtension));
    dialog.setNameFilters(FilterToNameFilters(QString::fromLatin1(kSaveFilter)));
    // A title may run over several lines, and only the first is offered as the name.
    dialog.selectFile(Chart1->Title().section(QLatin1Char('\n'), 0, 0));
    if (platform::CurrentUi().ExecDialog(dialog) != QDialog::Accepted) return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return;
    // Checks the extension once more, so the name has one even if the dialog returns it without
    // its default suffix.
    const QString path = ChartFileName(chosen.front());
    if (!WriteChartFile(path))
        ShowPlatformError(this, QStringLiteral("Cannot create file ") + path);
}

}  // namespace pallix::applets
