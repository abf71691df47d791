// The applets' About box: the maker's logo and contact lines, the product name with a
// drop shadow, and the product version read from the program's version information.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "applets/common/ui/VersionInfo.h"

namespace pallix::applets {

class TAboutLogoForm : public QDialog {
    Q_OBJECT

  public:
    // productName: "Vexo Cressel" or "Vexo Dialux".
    explicit TAboutLogoForm(const QString& productName, QWidget* parent = nullptr);

    // The maker's logo, 117 x 43.
    static QPixmap MakerLogo();

    void OKButtonClick();

    QPushButton* OKButton;
    QFrame* Panel1;
    QLabel* LogoImage;
    QLabel* WebAddressLabel;
    QLabel* PhoneLabel;
    QLabel* FaxLabel;
    // The gray shadow holds the green name, two pixels up and to the left of its own.
    QLabel* ProductNameBack;
    QLabel* ProductNameFore;
    QLabel* VersionLabel;
    QLabel* VersionNumberLabel;
    QLabel* CopyrightLabel;
    QLabel* OvcRotatedLabel1;
    TVersionInfo VersionInfo1;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace pallix::applets
