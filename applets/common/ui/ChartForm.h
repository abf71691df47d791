// "Chart": the applets' graph window. One series of values over date-times, with a
// crosshair read out in the status bar, a zoom rectangle drawn with the mouse and a zoom
// history, panning with the right button, scrolling with the arrow keys, the axis settings
// dialogs on a double click beside an axis, and printing and saving of the chart. The data
// file's text export fills it and shows it. The humidity logger's window has a second
// series against a right axis of relative humidity, and no axis settings dialogs.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "applets/common/ui/CalendarForm.h"
#include "applets/common/ui/Chart.h"
#include "applets/common/ui/XAxisSettingsForm.h"
#include "applets/common/ui/YAxisSettingsForm.h"

class QPrinter;

namespace pallix::applets {

// The axis ranges of one zoom level: minimum and maximum of the left axis, a pair no axis
// uses, the right axis and the bottom axis.
struct SaveScale {
    std::array<std::array<double, 2>, 4> Scale{};
};

// A date-time (days since 30 December 1899 00:00, local) as the graph time of the same
// local moment; NaN when it names no moment the platform can give.
double GraphTimeFromDateTime(double dateTime);
// The local date and time of a graph time as "m/dd/yyyy hh:nn:ss".
QString FormatChartDateTime(double graphTime);
// The name a chart is saved under: a name whose file part has no extension gets ".pdf".
QString ChartFileName(const QString& chosen);

class TDataChart : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char* kSaveFilter =
        "Portable Document Format (*.pdf)|*.pdf|Any file (*.*)|*.*";
    static constexpr const char* kSaveExtension = "pdf";

    // Cressel's temperatures alone, or Dialux's temperatures and relative humidities.
    enum class Variant { Temperature, TemperatureHumidity };

    explicit TDataChart(QWidget* parent = nullptr, Variant variant = Variant::Temperature);
    ~TDataChart() override;

    // What the text export calls: a fresh series under the given title and left axis
    // title, one point per sample, then the window shown.
    void ResetChart(const std::string& title, const std::string& leftAxisTitle);
    bool AddPoint(double dateTime, double value);
    // The same with a second series against the right axis, its points marked.
    void ResetChart(const std::string& title, const std::string& leftAxisTitle,
                    const std::string& rightAxisTitle);
    // A point of the right axis's series; false without one.
    bool AddHumidityPoint(double dateTime, double value);

    Variant ChartVariant() const { return variant_; }
    void FormShow();

    void Chart1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Chart1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void Chart1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Chart1DblClick();
    void Chart1ClickLegend(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Chart1ClickBackground(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Chart1GetAxisLabel(TChartAxis& axis, double value, QString& text);
    void Chart1AfterDraw() { labelCount_ = 0; }
    void Chart1BeforeDrawAxes() { labelCount_ = 0; }
    // key becomes 0 when the window took it.
    void FormKeyDown(int& key);
    void Zoomrectangle1Click() { ZoomToRectangle(); }
    void Outonelevel1Click() { ZoomOutOneLevel(); }
    void Toplevel1Click() { ZoomToTopLevel(); }
    void ConnectPointsToolButtonClick();
    void MarkPointsToolButtonClick();
    void LegendToolButtonClick();
    void GridToolButtonClick();
    void CrosshairToolButtonClick();
    void SaveToolButtonClick() { SaveChartAsMetafile(); }
    void PreviewToolButtonClick() { PreviewChart(); }
    void PrintToolButtonClick() { PrintChart(); }
    void ExitToolButtonClick() { close(); }

    void ZoomToRectangle();
    void ZoomOutOneLevel();
    void ZoomToTopLevel();
    void ScrollHorizontally(int a, int b);
    void ScrollVertically(int a, int b);
    void EraseCrosshair();
    void SaveChartAsMetafile();
    void PreviewChart();
    // On the default printer.
    void PrintChart();
    // Landscape, the chart filling the page; false when the printer cannot be drawn on.
    bool PrintChartOn(QPrinter& printer);
    // The chart as a vector picture of its size on the screen; false when it cannot be
    // written, the file then left as it was.
    bool WriteChartFile(const QString& path);

    // What the window keeps between events, for the tests to see.
    bool CrosshairDrawn() const { return crosshairDrawn_; }
    QPoint CrosshairPosition() const { return {crossX_, crossY_}; }
    TChartRect ZoomRectangle() const { return zoom_; }
    bool ZoomRectangleDrawn() const { return zoomDrawn_; }
    const std::vector<SaveScale>& ZoomHistory() const { return history_; }
    QString PanelText(int panel) const {
        return StatusPanels[static_cast<std::size_t>(panel)]->text();
    }

    // The window layer's simple message box; the platform's unless replaced.
    std::function<void(const QString&)> ShowMessage;

    TChart* Chart1;
    QStatusBar* StatusBar1;
    std::vector<QLabel*> StatusPanels;
    QToolBar* ToolBar1;
    QToolButton* ConnectPointsToolButton;
    QToolButton* MarkPointsToolButton;
    QAction* ToolButton3;
    QToolButton* LegendToolButton;
    QToolButton* GridToolButton;
    QToolButton* CrosshairToolButton;
    QAction* ToolButton6;
    QToolButton* ZoomRectangleToolButton;
    QToolButton* ZoomOutToolButton;
    QToolButton* ZoomTopToolButton;
    QAction* ToolButton10;
    QToolButton* SaveToolButton;
    QToolButton* PreviewToolButton;
    QToolButton* PrintToolButton;
    QAction* ToolButton1;
    QToolButton* ExitToolButton;
    QMenu* ZoomPopup;
    QAction* Zoomrectangle1;
    QAction* Outonelevel1;
    QAction* Toplevel1;

    // None in the humidity logger's window.
    std::unique_ptr<TYAxisSettingsDialog> YAxisSettingsDialog;
    std::unique_ptr<TXAxisSettingsDialog> XAxisSettingsDialog;
    std::unique_ptr<TCalendarDialog> CalendarDialog;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    class CrosshairPause;

    void DrawOverlay(QPainter& painter);
    void EraseZoomRectangle();
    void ForgetZoomRectangle();
    SaveScale CurrentScale() const;
    void PushScale();
    void EnableZoomRectangle(bool enabled);
    void EnableZoomOut(bool enabled);
    void EditLeftAxis();
    void EditBottomAxis();
    // Takes the dialog's settings into the axis after OK, the scale before them kept.
    void ApplyAxisSettings(const TAxisSettingsDialog& d, TChartAxis& axis,
                           const std::function<std::optional<double>()>& maximum,
                           const std::function<std::optional<double>()>& minimum,
                           const std::function<std::optional<double>()>& increment);

    bool Humidity() const { return variant_ == Variant::TemperatureHumidity; }
    // Dialux's grid button steps through no grid, left and bottom, right and bottom.
    void CycleGrid();
    void MarkPointsBothSeries();

    Variant variant_;
    // 0 to 2: the grids the humidity logger's grid button shows.
    int gridCycle_ = 0;
    bool crosshairOn_ = false;
    bool crosshairDrawn_ = false;
    int crossX_ = -1;
    int crossY_ = -1;
    TChartRect zoom_;
    bool zoomDrawn_ = false;
    int anchorX_ = 0;
    int anchorY_ = 0;
    bool drawing_ = false;
    bool moving_ = false;
    bool panning_ = false;
    bool panned_ = false;
    int releaseX_ = 0;
    int releaseY_ = 0;
    Qt::MouseButton releaseButton_ = Qt::NoButton;
    int labelCount_ = 0;
    std::vector<SaveScale> history_;
    // The left axis's title and label positions, marked through the plot until the chart
    // is drawn again.
    std::vector<std::pair<int, QColor>> marks_;
};

}  // namespace pallix::applets
