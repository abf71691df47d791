// A small owner-drawn toggle button: a triangle pointing right while closed and down while
// open. A click turns it over before the parent hears of the click, so the parent reads
// the new state.
#pragma once

#include <QAbstractButton>
#include <QPolygon>

namespace pallix {

class CTriangleCtrl : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CTriangleCtrl(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The triangle's corners in a button of the given rectangle.
    static QPolygon TrianglePoints(const QRect& item, int state);

    // 0 closed (pointing right), non-zero open (pointing down).
    int m_State = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pallix
