/*
 * Tests a serial cable by sending a fixed pattern and comparing what comes back. TestButtonClick
 * opens the chosen port and sends the first pattern; each tick of Timer1 then judges the echo of
 * the previous send and sends the next, so a result is shown one cycle after its pattern. Stop
 * clears running_, the timer and the texts together, whereas hiding the dialog stops only the
 * timer and the next FormShow resets the rest. Execute runs the dialog modally and hands back the
 * port list and selection after OK.
 */
#include "applets/dialux/ui/CommTestForm.h"

#include <QPainter>
#include <QPainterPath>
#include <string_view>

#include "platform/Clock.h"
#include "platform/qt/UiServices.h"

namespace pallix::applets::dialux {

namespace {

// One cycle has to outlast the longest check in PatternEchoed, which waits 30 ms for the start and
// up to about 60 ms for the rest.
constexpr int kCycleMs = 250;
// The nominal wait for the echo's start; the rest of it gets as long again.
constexpr std::uint32_t kEchoWaitMs = 30;

// The cable's stereo plug with a wire from its ring to its tip.
QPixmap PlugPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every part is placed about this height with fixed coordinates, so another size would crop or
    // pad the picture, not scale it.
    const int axis = 44;
    painter.setPen(QPen(QColor(40, 40, 40), 7, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(4, axis, 72, axis);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(90, 90, 90));
    painter.drawRoundedRect(QRectF(72, axis - 12, 46, 24), 4, 4);
    painter.setBrush(QColor(200, 200, 205));
    painter.drawRect(QRectF(118, axis - 7, 36, 14));
    painter.setBrush(Qt::black);
    painter.drawRect(QRectF(154, axis - 7, 4, 14));
    painter.setBrush(QColor(200, 200, 205));
    painter.drawRect(QRectF(158, axis - 7, 18, 14));
    painter.setBrush(Qt::black);
    painter.drawRect(QRectF(176, axis - 6, 4, 12));
    QPainterPath tip;
    tip.moveTo(180, axis - 7);
    tip.lineTo(190, axis - 7);
    tip.quadTo(202, axis, 190, axis + 7);
    tip.lineTo(180, axis + 7);
    tip.closeSubpath();
    painter.setBrush(QColor(200, 200, 205));
    painter.drawPath(tip);
    QPainterPath wire;
    // The wire starts over the ring, the metal piece from 158 to 176, and ends over the tip, which
    // begins at 180. Moving those pieces means moving these ends too.
    wire.moveTo(166, axis - 7);
    wire.cubicTo(166, axis - 30, 192, axis - 30, 192, axis - 7);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(190, 110, 30), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(wire);
    return picture;
}

QLabel* PictureLabel(const char* text, const QRect& geometry, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(geometry);
    return label;
}

}  // namespace

// The length is given because the pattern holds a zero byte: without it the string would end after
// seven bytes instead of twelve.
const std::string TCommTest::kTestPattern("\xFF\xFF\xC0\xFF\xFF\xFF\xFF\x00\x40\xDA\xBE\xF0", 12);

TCommTest::TCommTest(std::function<bool(const std::string&)> openPort,
                     std::function<TQserPort&()> link, PortEnumerator enumerate, QWidget* parent)
    : QDialog(parent),
      openPort_(std::move(openPort)),
      link_(std::move(link)),
      enumerate_(std::move(enumerate)) {
    setWindowTitle(QStringLiteral("Communications Port Test"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(260, 249);

    Label1 = new QLabel(
        QStringLiteral("Unplug the logger from the stereo jack and use a paper clip or wire to "
                       "short the tip to ring (see picture). Click test button and watch status "
                       "field for connection status."),
        this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(10, 6, 240, 72);

    Image1 = new QLabel(this);
    Image1->setGeometry(28, 80, 204, 74);
    Image1->setPixmap(PlugPicture(Image1->size()));
    // The three captions are children of the picture, so their positions count from its corner and
    // not from the dialog's.
    Label2 = PictureLabel("Cable", QRect(6, 52, 50, 18), Image1);
    Label3 = PictureLabel("Paper Clip or Wire", QRect(62, 0, 112, 16), Image1);
    Label4 = PictureLabel("Serial Jack", QRect(100, 54, 90, 18), Image1);

    PortComboBox = new TPortComboBox(this);
    PortComboBox->setGeometry(10, 160, 110, 25);
    PortComboBox->setPlaceholderText(QStringLiteral("None"));
    PortComboBox->OnDropDown = [this] { PortComboBoxDropDown(); };
    // The activated signal comes only from a choice by the user, so filling the list in Execute
    // opens no port.
    connect(PortComboBox, &QComboBox::activated, this, [this] { PortComboBoxChange(); });
    TestButton = new QPushButton(QStringLiteral("Test"), this);
    TestButton->setGeometry(150, 160, 100, 25);
    TestButton->setFocusPolicy(Qt::NoFocus);
    connect(TestButton, &QPushButton::clicked, this, [this] { TestButtonClick(); });

    Label5 = new QLabel(QStringLiteral("Status: "), this);
    Label5->setGeometry(10, 192, 48, 20);
    Label6 = new QLabel(QStringLiteral("Hit Test Button"), this);
    Label6->setGeometry(60, 192, 190, 20);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(42, 218, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(143, 218, 75, 25);
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });

    Timer1.setInterval(kCycleMs);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TCommTest::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// However the dialog closes, no further pattern goes out on the port once it is hidden.
void TCommTest::hideEvent(QHideEvent* event) {
    Timer1.stop();
    QDialog::hideEvent(event);
}

void TCommTest::FormShow() { Stop(); }

void TCommTest::Stop() {
    running_ = false;
    Timer1.stop();
    Label6->setText(QStringLiteral("Hit Test Button"));
    TestButton->setText(QStringLiteral("Test"));
}

void TCommTest::SendPattern() { link_().Send(kTestPattern); }

void TCommTest::TestButtonClick() {
    // The one button both starts and stops the test, and running_ decides which.
    if (running_) return Stop();
    openPort_(PortComboBox->Selected());
    Label6->setText(QStringLiteral("No Connection"));
    // An abort left by an earlier command would fail every wait of the test.
    link_().ClearAbort();
    // Sent before the timer starts, so that the first tick already has an echo to judge.
    SendPattern();
    Timer1.start();
    TestButton->setText(QStringLiteral("Stop Test"));
    running_ = true;
}

// Waits for the first byte, then collects until the pattern's length is reached, a byte differs or
// the time is up. Five correct bytes keep it waiting; a wrong one ends it at once.
bool TCommTest::PatternEchoed() {
    TQserPort& link = link_();
    if (link.WaitForStart(kEchoWaitMs) != TQserPort::kNoError) return false;
    platform::Clock& clock = platform::CurrentClock();
    const std::uint64_t deadline = clock.NowMs() + 2 * kEchoWaitMs;
    // Looks at the received bytes afresh on each call, as more arrive during Delay.
    const auto echo = [&link] { return std::string_view(link.LineBytes()); };
    while (echo().size() < kTestPattern.size() && kTestPattern.starts_with(echo()) &&
           clock.NowMs() <= deadline)
        link.Delay(1);
    // Equality, not a matching start: bytes beyond the pattern make the connection count as bad.
    return echo() == kTestPattern;
}

void TCommTest::Timer1Timer() {
    // The old echo is judged before the next send, so that the two cannot mix.
    const bool good = PatternEchoed();
    Label6->setText(good ? QStringLiteral("Good Connection") : QStringLiteral("No Connection"));
    SendPattern();
}

void TCommTest::PortComboBoxDropDown() {
    // Enumerating tries to open ports, so no tick may send meanwhile.
    if (running_) Stop();
    PortComboBox->Enumerate(enumerate_, kPortCount);
}

void TCommTest::PortComboBoxChange() { openPort_(PortComboBox->Selected()); }

void TCommTest::OKButtonClick() {
    Timer1.stop();
    done(1);
}

bool TCommTest::Execute(std::vector<std::string>& ports, int& index) {
    // An index outside the list, such as -1 for no selection, becomes an empty port name instead
    // of a bad access.
    const bool chosen = index >= 0 && index < static_cast<int>(ports.size());
    PortComboBox->Fill(ports, chosen ? ports[static_cast<std::size_t>(index)] : std::string());
    // Anything but OK leaves the caller's list and index as they were. After OK the index can be
    // -1, when no port is selected.
    if (platform::CurrentUi().ExecDialog(*this) != 1) return false;
    ports = PortComboBox->Ports();
    index = PortComboBox->currentIndex();
    return true;
}

}  // namespace pallix::applets::dialux
