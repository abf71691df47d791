// The applets' number field: a one-line edit whose text sits against its right edge.
#pragma once

#include <QLineEdit>

namespace pallix::applets {

class TARGRightJustEdit : public QLineEdit {
  public:
    explicit TARGRightJustEdit(QWidget* parent = nullptr) : QLineEdit(parent) {
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The forms tell their fields apart by it, as the date and time rows of the axis dialog do.
    int Tag = 0;
};

}  // namespace pallix::applets
