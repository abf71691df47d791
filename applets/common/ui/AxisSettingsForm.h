// What the two axis settings dialogs share: the check boxes for automatic scaling, the
// direction and the increment, which open and close the value fields, and OK and Cancel.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

namespace pallix::applets {

class TAxisSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    // The two end boxes are open exactly while "Automatic Max and Min" is clear; then the
    // fields follow.
    void AutomaticCheckBoxClick();
    virtual void AutomaticMaximumCheckBoxClick() = 0;
    virtual void AutomaticMinimumCheckBoxClick() = 0;
    virtual void AutomaticIncrementCheckBoxClick() = 0;

    QCheckBox* AutomaticCheckBox;
    QCheckBox* AutomaticMaximumCheckBox;
    QCheckBox* AutomaticMinimumCheckBox;
    QCheckBox* InvertedCheckBox;
    QCheckBox* AutomaticIncrementCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

  protected:
    TAxisSettingsDialog(const char* caption, int width, int height, QWidget* parent);
    void reject() override { done(2); }

    // Whether a value field is open: neither its own box nor "Automatic Max and Min" is
    // checked, since with the axis wholly automatic its value would be ignored.
    bool LimitFieldOpen(const QCheckBox& own) const;
};

}  // namespace pallix::applets
