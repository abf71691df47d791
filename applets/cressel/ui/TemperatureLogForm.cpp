/*
 * Draws live temperature readings as a moving strip chart. The first showing of the window creates
 * the series, and AddReading then appends each value, drops the oldest points beyond the number in
 * the edit field, and fits the left axis to what remains. Readings that arrive while the window is
 * hidden are not kept.
 */
#include "applets/cressel/ui/TemperatureLogForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pallix::applets {

TTemperatureLog::TTemperatureLog(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Temperature Log"));
    resize(444, 326);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Chart1 = new TChart(false, this);
    Chart1->SetTitleVisible(false);
    Chart1->SetLegendVisible(false);
    Chart1->BottomAxis.SetVisible(false);
    TChartAxis& left = Chart1->LeftAxis;
    // Automatic scaling is off because AddReading sets both limits itself.
    left.Automatic = left.AutomaticMaximum = left.AutomaticMinimum = false;
    left.GridVisible = false;
    left.Increment = 0.1;
    layout->addWidget(Chart1, 1);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(41);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(8, 8, 8, 8);
    Button1 = new QPushButton(QStringLiteral("Close"), Panel1);
    Button1->setFixedSize(75, 25);
    Label1 = new QLabel(QStringLiteral("Number of Points"), Panel1);
    NumberOfPointsEdit = new QLineEdit(QString::number(kDefaultPoints), Panel1);
    NumberOfPointsEdit->setFixedWidth(50);
    row->addWidget(Button1);
    row->addStretch(1);
    row->addWidget(Label1);
    row->addWidget(NumberOfPointsEdit);
    layout->addWidget(Panel1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TTemperatureLog::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void TTemperatureLog::FormShow() {
    // Only the first showing adds a series, so reopening the window keeps the points and the
    // counter.
    if (!firstShow_) return;
    firstShow_ = false;
    TChartSeries& series = Chart1->AddSeries();
    series.SetPointer(2, true);
    series.SetPointerVisible(true);
    pointCounter_ = 0;
}

int TTemperatureLog::NumberOfPoints() {
    bool whole = false;
    // Blank, fractional or overlarge text does not convert, so the last whole number stays in
    // force. Zero and negative numbers do convert.
    const int n = NumberOfPointsEdit->text().trimmed().toInt(&whole);
    if (whole) numberOfPoints_ = n;
    return numberOfPoints_;
}

void TTemperatureLog::AddReading(double value, bool fahrenheit) {
    if (!isVisible() || Chart1->SeriesCount() == 0) return;
    TChartAxis& left = Chart1->LeftAxis;
    left.Title = fahrenheit ? QStringLiteral("Degress F") : QStringLiteral("Degrees C");
    TChartSeries& series = Chart1->Series(0);
    // The counter, not the point's index, is the horizontal position, so deleting old points does
    // not shift the others. With 25 in the field, the 25th point pushes out the first and 24
    // remain.
    series.AddXY(pointCounter_, value);
    // One fewer than the number kept, as the log always has; none at all for a number
    // below one, where the platform would go on deleting from an empty series.
    const int n = NumberOfPoints();
    while (series.Count() > 0 && series.Count() >= n) series.Delete(0);
    ++pointCounter_;
    double lowest = 0, highest = 0;
    series.YRange(lowest, highest);
    // Leaves a margin of 0.2 on both sides: readings from 20.0 to 20.5 give an axis from 19.8 to
    // 20.7.
    left.SetMaximum(highest + 0.2);
    left.SetMinimum(lowest - 0.2);
    Chart1->Invalidate();
}

}  // namespace pallix::applets
