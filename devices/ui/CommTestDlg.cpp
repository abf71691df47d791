/*
 * Lets the user check a serial port by sending one byte per timer tick and judging what comes
 * back. OnTest flips between Start, which starts the timer and opens the chosen port, and Stop,
 * which closes the port and puts the idle text back; OnTimer does the sending and reading on the
 * window thread. idle_ tells whether a test runs and configured_ whether the port took its
 * settings, so a tick without a usable port only reports that. UpdateData carries port, baud rate
 * and status between the members and the controls.
 */
#include "devices/ui/CommTestDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "devices/RS232Port.h"
#include "platform/qt/UiServices.h"
#include "services/DialogControls.h"

namespace pallix {

namespace {

// The first entry is also the rate Start uses when baudText matches none of these.
constexpr int kBauds[] = {1200, 9600, 19200, 38400};
constexpr std::uint32_t kQueueSize = 256;
constexpr std::uint32_t kSettleMs = 10;
constexpr std::uint32_t kEchoTimeoutMs = 1000;

QString Latin1(const char* text) { return QString::fromLatin1(text); }

void Report(QWidget* dialog, const QString& text, platform::MessageIcon icon) {
    platform::CurrentUi().MessageBox(dialog, text, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, icon);
}

// The plug at the cable's end, its tip and ring joined by a bent wire.
QPixmap PlugPicture() {
    QPixmap picture(150, 50);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(0, 28, 40, 14));  // cable
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(QRectF(40, 24, 40, 22));  // sleeve
    p.drawRect(QRectF(80, 28, 26, 14));  // ring
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(106, 30, 6, 10));  // insulator
    p.setBrush(QColor(170, 170, 170));
    QPainterPath tip;
    tip.moveTo(112, 29);
    tip.lineTo(128, 29);
    // The control point at x 138 bends the edge out to x 133 at its middle, half way from 128 to
    // 138.
    tip.quadTo(138, 35, 128, 41);
    tip.lineTo(112, 41);
    tip.closeSubpath();
    p.drawPath(tip);
    // The paper clip from the ring to the tip.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 90, 200), 2.5));
    QPainterPath clip;
    // The wire starts at x 92, inside the ring's 80 to 106, and ends at x 124, inside the tip's
    // 112 to 128, touching the upper edge of each (y 28 and 29).
    clip.moveTo(92, 28);
    clip.lineTo(92, 10);
    clip.lineTo(124, 10);
    clip.lineTo(124, 29);
    p.drawPath(clip);
    return picture;
}

}  // namespace

// In here port is the parameter and hides the member of the same name; it has been moved from by
// the time the body runs.
CCommTestDlg::CCommTestDlg(bool showRetry, QWidget* parent, std::unique_ptr<IOPort> port, Help help)
    : QDialog(parent),
      map_(MakeRetryPortMap()),
      port_(port ? std::move(port) : RS232Port::Create()),
      timer_(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Communications Port Test"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* columns = new QHBoxLayout(this);
    columns->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    columns->addLayout(grid);

    auto* instructions = new QLabel(Latin1(kCommTestInstructions).remove(QLatin1Char('\r')), this);
    Named(instructions, kIdInstructions);
    grid->addWidget(instructions, 0, 0, 1, 3);

    ports_ = new QComboBox(this);
    Named(ports_, kIdPort);
    // The items must stand in the order of map_: index 0 is COM1 and maps to port 1, index 4 is
    // COM5 and maps to port 5.
    for (int i = 1; i <= CConnectRetryDlg::kPortCount; ++i)
        ports_->addItem(QStringLiteral("COM%1").arg(i));
    auto* portLabel = new QLabel(QStringLiteral("Logger &Serial Port:"), this);
    portLabel->setBuddy(ports_);
    grid->addWidget(portLabel, 1, 0);
    grid->addWidget(ports_, 1, 1);

    bauds_ = new QComboBox(this);
    Named(bauds_, kIdBaud);
    for (const int baud : kBauds) bauds_->addItem(QString::number(baud));
    auto* baudLabel = new QLabel(QStringLiteral("&Baud Rate:"), this);
    baudLabel->setBuddy(bauds_);
    grid->addWidget(baudLabel, 2, 0);
    grid->addWidget(bauds_, 2, 1);

    // How to short the plug: the picture and its three labels.
    auto* picture = new QLabel(this);
    Named(picture, kIdPicture);
    picture->setPixmap(PlugPicture());
    auto* pictureBox = new QVBoxLayout;
    pictureBox->setSpacing(2);
    pictureBox->addWidget(new QLabel(QStringLiteral("Paper Clip or Wire"), this), 0,
                          Qt::AlignRight);
    pictureBox->addWidget(picture);
    auto* pictureLabels = new QHBoxLayout;
    pictureLabels->addWidget(new QLabel(QStringLiteral("Cable"), this));
    pictureLabels->addStretch(1);
    pictureLabels->addWidget(new QLabel(QStringLiteral("Serial Jack"), this));
    pictureBox->addLayout(pictureLabels);
    grid->addLayout(pictureBox, 1, 2, 3, 1, Qt::AlignTop);

    status_ = new QLabel(this);
    Named(status_, kIdStatus);
    status_->setFrameShape(QFrame::StyledPanel);
    // The layout holds the dialog at its size hint, so a label sized to its text would resize the
    // window; this reserves room for every status no wider than the garbled one.
    status_->setMinimumWidth(status_->fontMetrics().horizontalAdvance(Latin1(kCommTestGarbled)) +
                             40);
    grid->addWidget(status_, 4, 0, 1, 3);

    auto* buttons = new QVBoxLayout;
    columns->addLayout(buttons);
    test_ = new QPushButton(QStringLiteral("&Test"), this);
    Named(test_, kIdTest);
    auto* retry = new QPushButton(QStringLiteral("&Retry using this port"), this);
    Named(retry, kIdRetry);
    retry->setVisible(showRetry);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Named(cancel, kIdCancel);
    auto* helpButton = new QPushButton(QStringLiteral("Help"), this);
    Named(helpButton, kIdHelp);
    helpButton->setEnabled(static_cast<bool>(help));
    for (QPushButton* button : {test_, retry, cancel, helpButton}) {
        // QDialog makes its push buttons auto-default, and Enter would then press one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    status = Latin1(kCommTestIdle);
    timer_->setInterval(kStepMs);
    connect(timer_, &QTimer::timeout, this, &CCommTestDlg::OnTimer);
    connect(test_, &QPushButton::clicked, this, &CCommTestDlg::OnTest);
    connect(retry, &QPushButton::clicked, this, &CCommTestDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (help) connect(helpButton, &QPushButton::clicked, this, [help] { help(); });
}

// Cancel and Retry can end the dialog with the port still open, so it is closed here, whether or
// not a test ever ran.
CCommTestDlg::~CCommTestDlg() {
    timer_->stop();
    port_->Close();
}

int CCommTestDlg::DoModal() {
    OnInitDialog();
    const int result = platform::CurrentUi().ExecDialog(*this);
    // Cancel goes straight to QDialog::reject and not through Stop, so the timer may still be
    // running.
    timer_->stop();
    return result;
}

void CCommTestDlg::OnInitDialog() { UpdateData(false); }

// Saving looks the port up first and changes no member when that fails. Loading sets status and
// baud rate before the port, so both are shown even if the port is not in the map and the result
// is false.
bool CCommTestDlg::UpdateData(bool save) {
    if (save) {
        int chosen = 0;
        if (!map_.Lookup(ports_->currentIndex(), chosen)) {
            Report(this, Latin1(kPortValueNotFoundText), platform::MessageIcon::None);
            return false;
        }
        port = chosen;
        baudText = bauds_->currentText();
        status = status_->text();
        return true;
    }
    status_->setText(status);
    // A rate that is not in the list leaves the selection as it is.
    if (const int at = bauds_->findText(baudText); at >= 0) bauds_->setCurrentIndex(at);
    int position = 0;
    if (!map_.LookupKey(port, position)) {
        Report(this, Latin1(kPortKeyNotFoundText), platform::MessageIcon::None);
        return false;
    }
    ports_->setCurrentIndex(position);
    return true;
}

void CCommTestDlg::OnTest() {
    if (idle_)
        Start();
    else
        Stop();
}

// Marks the test as running before the port is tried. A failure to open or configure therefore
// does not end the test: the timer goes on, each tick reports the port as not configured, and the
// button keeps offering to stop.
void CCommTestDlg::Start() {
    UpdateData(true);
    timer_->start();
    idle_ = false;
    test_->setText(QStringLiteral("S&top Test"));
    port_->Close();
    // Kept apart from port, which a later save may change, so the messages name the port that was
    // really opened.
    portInUse_ = port;
    int baud = kBauds[0];
    for (const int b : kBauds)
        if (baudText == QString::number(b)) baud = b;
    configured_ = false;
    // A port that does not open is not configured either.
    if (port_->Open(portInUse_, kQueueSize, kQueueSize) != IOPort::kOk) {
        Report(
            this,
            Latin1(kCommTestOpenError).replace(QStringLiteral("%d"), QString::number(portInUse_)),
            platform::MessageIcon::Error);
        return;
    }
    if (port_->SetParams(static_cast<std::uint32_t>(baud), 8, 0, 2) == IOPort::kOk) {
        ShowStatus(Latin1(kCommTestStarted));
        configured_ = true;
    } else {
        port_->Close();
    }
}

void CCommTestDlg::Stop() {
    port_->Close();
    configured_ = false;
    timer_->stop();
    idle_ = true;
    test_->setText(QStringLiteral("&Test"));
    // The controls are saved before the idle text is loaded back; otherwise UpdateData(false)
    // would reset a port or rate picked during the test to the older member values.
    UpdateData(true);
    status = Latin1(kCommTestIdle);
    UpdateData(false);
}

void CCommTestDlg::OnTimer() {
    if (idle_) return;
    if (!configured_) {
        ShowStatus(Latin1(kCommTestNotConfigured)
                       .replace(QStringLiteral("%d"), QString::number(portInUse_)));
        return;
    }
    // Purging comes before the write, so that a byte left from an earlier tick is not taken for
    // this tick's echo.
    port_->Purge();
    port_->WriteByte(kTestByte);
    port_->Sleep(kSettleMs);
    port_->SetTimeout(kEchoTimeoutMs);
    // A negative result means no byte came. So 0x55 gives a good connection, 0x54 a garbled one
    // and -1 none; the result of the write plays no part.
    const int echo = port_->ReadByte();
    ShowStatus(Latin1(echo == kTestByte ? kCommTestGood
                      : echo < 0        ? kCommTestNone
                                        : kCommTestGarbled));
}

// The dialog stays open when the chosen port cannot be saved, since the caller reads port after an
// accepted end.
void CCommTestDlg::OnOK() {
    if (!idle_) timer_->stop();
    if (UpdateData(true)) done(QDialog::Accepted);
}

// Sets member and label together, so that a later UpdateData(false) does not bring back an older
// text.
void CCommTestDlg::ShowStatus(const QString& text) {
    status = text;
    status_->setText(text);
}

}  // namespace pallix
