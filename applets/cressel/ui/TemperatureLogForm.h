// "Temperature Log": a strip chart of the live readings the status window takes, keeping
// the latest of them as the number of points below it says.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "applets/common/ui/Chart.h"

namespace pallix::applets {

class TTemperatureLog : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kDefaultPoints = 25;

    explicit TTemperatureLog(QWidget* parent = nullptr);

    // One reading, drawn only while the window is shown.
    void AddReading(double value, bool fahrenheit);
    void FormShow();
    void Button1Click() { close(); }

    // The points the chart keeps one fewer of: the field's whole number, or the last one
    // it held while it holds none.
    int NumberOfPoints();
    int PointCounter() const { return pointCounter_; }

    TChart* Chart1;
    QWidget* Panel1;
    QPushButton* Button1;
    QLabel* Label1;
    QLineEdit* NumberOfPointsEdit;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool firstShow_ = true;
    int pointCounter_ = 0;
    int numberOfPoints_ = kDefaultPoints;
};

}  // namespace pallix::applets
