/*
 * Paints the program's picture into a pixmap and shows it in the about box and in the start
 * window. Both windows draw the picture once, in their constructors, so a paint event only copies
 * it. At most one splash is current at a time, held in g_splash; EnableSplashScreen(true) has to
 * come before ShowSplashScreen, which otherwise does nothing. The timer and the event filter both
 * end in HideSplashScreen, which closes the window and so lets Qt delete it.
 */
#include "shell/AboutDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include "shell/PXApp.h"

namespace pallix {

namespace {

CSplashWnd* g_splash = nullptr;
bool g_splashEnabled = false;

}  // namespace

QPixmap DrawProgramPicture(QSize size, bool splash) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(18, 52, 96));
    sky.setColorAt(1, QColor(40, 120, 160));
    p.fillRect(area, sky);

    // A logged curve running across the lower half.
    QPainterPath curve;
    const double w = area.width(), h = area.height();
    curve.moveTo(0, h * 0.78);
    // The two sines together move y by at most 0.15 of the height, so these points stay between
    // 0.57 and 0.87 of it.
    for (int i = 1; i <= 48; ++i) {
        const double x = w * i / 48.0;
        const double y = h * (0.72 - 0.10 * std::sin(i / 5.0) - 0.05 * std::sin(i / 1.7));
        curve.lineTo(x, y);
    }
    p.setPen(QPen(QColor(250, 200, 60), 2.5));
    p.drawPath(curve);
    p.setPen(QPen(QColor(255, 255, 255, 50), 1));
    for (int line = 1; line < 6; ++line) p.drawLine(QPointF(0, h * line / 6.0), QPointF(w, h * line / 6.0));

    QFont title = QApplication::font();
    title.setPixelSize(std::max(18, size.height() / 6));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, h * 0.12, w, h * 0.25), Qt::AlignCenter, QStringLiteral("Pallix Pro 4"));
    QFont subtitle = QApplication::font();
    subtitle.setPixelSize(std::max(11, size.height() / 16));
    p.setFont(subtitle);
    p.setPen(QColor(220, 235, 245));
    p.drawText(QRectF(0, h * 0.36, w, h * 0.12), Qt::AlignCenter,
               splash ? QStringLiteral("Starting...") : QStringLiteral("Tulka Computer Corporation"));
    return pixmap;
}

// ---- about box ----

CPXAboutDlg::CPXAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Pallix Pro"));
    // 337 x 186 dialog units.
    setFixedSize(506, 302);
    // size() already gives the fixed 506 x 302 here, so the picture fits the box exactly; drawn
    // before setFixedSize it would have the wrong size.
    picture_ = DrawProgramPicture(size(), false);
    version_ = new QLabel(QStringLiteral("4.3.0.0"), this);
    version_->setObjectName(QString::number(kIdVersion));
    version_->setAlignment(Qt::AlignCenter);
    version_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    version_->setGeometry(width() - 150, height() - 36, 130, 22);
    // A click on the label goes through to the dialog, whose release handler closes the box.
    version_->setAttribute(Qt::WA_TransparentForMouseEvents);
    version_->setText(QString::fromLatin1(CPXApp::kVersionText));
}

QString CPXAboutDlg::GetVersionText() const { return version_->text(); }

void CPXAboutDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

void CPXAboutDlg::mouseReleaseEvent(QMouseEvent* event) {
    QDialog::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) reject();
}

void CPXAboutDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    QDialog::mouseDoubleClickEvent(event);
    reject();
}

// ---- splash ----

void CSplashWnd::EnableSplashScreen(bool enable) { g_splashEnabled = enable; }

CSplashWnd* CSplashWnd::Current() { return g_splash; }

void CSplashWnd::ShowSplashScreen(QWidget* parent) {
    if (!g_splashEnabled || g_splash) return;
    g_splash = new CSplashWnd(parent);
    g_splash->show();
    // show() leaves painting to the event loop, which may not run while the program is still
    // starting; repaint() draws the picture at once.
    g_splash->repaint();
}

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    picture_ = DrawProgramPicture(QSize(420, 240), true);
    setFixedSize(picture_.size());
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QTimer::singleShot(750, this, &CSplashWnd::HideSplashScreen);
    qApp->installEventFilter(this);
}

// Covers a splash deleted with its parent, without HideSplashScreen: the pointer must not outlive
// the window, and ShowSplashScreen needs it null.
CSplashWnd::~CSplashWnd() {
    qApp->removeEventFilter(this);
    if (g_splash == this) g_splash = nullptr;
}

void CSplashWnd::HideSplashScreen() {
    qApp->removeEventFilter(this);
    if (g_splash == this) g_splash = nullptr;
    // close() deletes the window later, from the event loop, so parentWidget() on the next line
    // can still be called.
    close();
    if (QWidget* owner = parentWidget()) owner->update();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

bool CSplashWnd::eventFilter(QObject*, QEvent* event) {
    // A key or click while the picture is up only takes it away.
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            HideSplashScreen();
            // Returning true stops the event here, so the click does not also press something
            // under the picture.
            return true;
        default:
            return false;
    }
}

}  // namespace pallix
