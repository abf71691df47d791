// The colour well of the graph's option dialogs: a button that shows a colour and opens the
// colour dialog when clicked, and the conversion between the graph's 16-bit channels and
// the 8-bit ones of the screen.
#pragma once

#include <QColor>
#include <QPushButton>
#include <functional>

#include "graph/LGColor.h"

namespace pallix {

// The high byte of each channel.
QColor ToColorRef(LGColor color);
// Each 8-bit channel shifted into the high byte.
LGColor FromColorRef(const QColor& color);

class CColorWell : public QPushButton {
    Q_OBJECT
  public:
    // Asks for a colour starting from the given one; false when the user cancelled.
    using Chooser = std::function<bool(QColor& color, QWidget* parent)>;

    explicit CColorWell(QWidget* parent = nullptr);

    void SetColor(const QColor& color);
    QColor GetColor() const { return color_; }
    // Replaces the colour dialog.
    void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    // What a click does: the colour dialog, and its colour on OK.
    void Choose();

    QSize sizeHint() const override;

  signals:
    void ColorChanged(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_ = Qt::black;
    Chooser chooser_;
};

}  // namespace pallix
