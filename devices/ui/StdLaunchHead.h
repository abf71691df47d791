// The upper part the classic and Lurkit launch dialogs share: model name, serial number,
// date, live reading, description, interval, measurement unit and the options triangle,
// which these models keep folded away, in rows 0 to 6 of the dialog's grid.
#pragma once

class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace pallix {

class CTriangleCtrl;

struct StdLaunchHeadIds {
    int modelName;
    int serialNumber;
    int dateTime;
    int reading;
    int description;
    int interval;
    int unit;
    int triangle;
};

struct StdLaunchHead {
    QLabel* modelName;
    QLineEdit* serialNumber;
    QLabel* dateTime;
    QLineEdit* reading;
    QLineEdit* description;
    QComboBox* interval;
    QComboBox* unit;
    CTriangleCtrl* triangle;
};

// Each control is named by its id; the description stops typing at maxDescription.
StdLaunchHead BuildStdLaunchHead(QDialog& dialog, QGridLayout& grid, const StdLaunchHeadIds& ids,
                                 int maxDescription);

}  // namespace pallix
