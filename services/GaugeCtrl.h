// A percentage gauge: a bar over a white field, red up to a quarter, yellow up to a half
// and green beyond, with tick lines at the quarters. It only shows; it takes no input.
#pragma once

#include <QColor>
#include <QWidget>

namespace pallix {

class CGaugeCtrl : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMinPos = 2;
    static constexpr int kMaxPos = 98;

    explicit CGaugeCtrl(QWidget* parent = nullptr);

    // Keeps the percentage within 2..98, so an empty or full gauge still shows its bar's
    // edge; repaints on every call.
    void SetPos(int percent);
    int GetPos() const { return m_nPos; }

    // The bar's colour at a position.
    static QColor BarColour(int position);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    int m_nPos = 0;
};

}  // namespace pallix
