/*
 * Builds the About dialog in code, with fixed pixel geometry and a logo painted at run time. The
 * constructor creates the labels and the button, parented to the dialog or to one another so that
 * Qt deletes them with it. The OK button and the Escape key both end the dialog through done(),
 * with different results.
 */
#include "applets/common/ui/AboutWin.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pallix::applets {

namespace {

constexpr int kShadow = 2;

QLabel* FixedLabel(QWidget* parent, const QString& text, QRect geometry, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(align);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Sizes are in pixels rather than points, so the text keeps its proportion to the fixed label
// rectangles whatever the screen's DPI.
QFont PixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

TAboutLogoForm::TAboutLogoForm(const QString& productName, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    // CustomizeWindowHint drops the default title bar buttons, and only the title itself is asked
    // for again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(348, 190);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setGeometry(9, 8, 329, 137);

    LogoImage = new QLabel(Panel1);
    LogoImage->setGeometry(6, 6, 117, 43);
    LogoImage->setPixmap(MakerLogo());

    const QFont small = PixelFont(QStringLiteral("Small Fonts"), 9, false);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    WebAddressLabel =
        FixedLabel(Panel1, QStringLiteral("www.tulka.example"), {170, 6, 152, 13}, right);
    PhoneLabel = FixedLabel(Panel1, QStringLiteral("Phone +1 555 0100"), {170, 20, 152, 13}, right);
    FaxLabel = FixedLabel(Panel1, QStringLiteral("Fax +1 555 0101"), {170, 34, 152, 13}, right);
    for (QLabel* line : {WebAddressLabel, PhoneLabel, FaxLabel}) line->setFont(small);

    const QFont name = PixelFont(QStringLiteral("Comic Sans MS"), 29, true);
    const Qt::Alignment bottom = Qt::AlignHCenter | Qt::AlignBottom;
    // The shadow is the parent and the green text its child, so the green is painted on top. The
    // back label is 323 by 44 with margins of 2 at left and top, which leaves a text area of 321
    // by 42 at (2, 2); the front label has the same size at (0, 0). The grey copy therefore lies 2
    // pixels right and down.
    ProductNameBack = FixedLabel(Panel1, productName, {2, 52, 323, 42 + kShadow}, bottom);
    ProductNameBack->setFont(name);
    ProductNameBack->setStyleSheet(QStringLiteral("color: gray"));
    ProductNameBack->setContentsMargins(kShadow, kShadow, 0, 0);
    ProductNameFore = FixedLabel(ProductNameBack, productName, {0, 0, 323 - kShadow, 42}, bottom);
    ProductNameFore->setFont(name);
    // A parent's style sheet also applies to its children, so without its own colour this label
    // would be grey.
    ProductNameFore->setStyleSheet(QStringLiteral("color: green"));

    VersionLabel = FixedLabel(Panel1, QStringLiteral("Version "), {60, 98, 104, 15}, right);
    VersionNumberLabel = FixedLabel(Panel1, QStringLiteral("3.00"), {164, 98, 104, 15},
                                    Qt::AlignLeft | Qt::AlignVCenter);
    CopyrightLabel =
        FixedLabel(Panel1, QStringLiteral("Copyright \u00A9 Tulka Computer Corporation"),
                   {6, 116, 317, 15}, Qt::AlignCenter);

    OvcRotatedLabel1 = FixedLabel(Panel1, QStringLiteral("Beta version-not released"),
                                  {40, 40, 250, 40}, Qt::AlignCenter);
    OvcRotatedLabel1->setFont(PixelFont(QStringLiteral("Comic Sans MS"), 24, true));
    OvcRotatedLabel1->setStyleSheet(QStringLiteral("color: red"));
    OvcRotatedLabel1->hide();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(136, 155, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutLogoForm::OKButtonClick);

    VersionInfo1.SetLabel(TVersionInfo::ProductVersion, VersionNumberLabel);
    VersionInfo1.Loaded();
}

QPixmap TAboutLogoForm::MakerLogo() {
    QPixmap logo(117, 43);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    // A wave under the maker's name.
    QPainterPath wave;
    wave.moveTo(2, 36);
    // The sine swings 4 pixels around y = 36, so the wave stays between 32 and 40 in the 43-pixel
    // pixmap. One period is about 57 pixels, giving roughly two waves across.
    for (int x = 2; x <= 115; x += 4) wave.lineTo(x, 36 - 4 * std::sin(x / 9.0));
    p.setPen(QPen(QColor(0, 110, 170), 2.5));
    p.drawPath(wave);
    p.setFont(PixelFont(QStringLiteral("Sans Serif"), 24, true));
    p.setPen(QColor(20, 40, 110));
    p.drawText(QRect(0, 0, 117, 30), Qt::AlignCenter, QStringLiteral("TULKA"));
    return logo;
}

void TAboutLogoForm::OKButtonClick() { done(1); }

void TAboutLogoForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Without this, QDialog would reject on Escape with result 0; here the caller gets 2, and
        // 1 from the OK button.
        done(2);
        event->accept();
        return;
    }
    // Other keys go to the base class, which lets Enter press the default button.
    QDialog::keyPressEvent(event);
}

void TAboutLogoForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Set on each show, so the button has the focus again when the dialog is reopened.
    OKButton->setFocus();
}

}  // namespace pallix::applets
