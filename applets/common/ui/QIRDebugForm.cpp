/*
 * Builds a console above a strip of three buttons and fills the console with a legend chosen by
 * the variant. The constructor creates the children without placing them; FormResize does the
 * whole layout from the window's current size, each time a resize event arrives. The buttons act
 * on the console directly, except Done, which first tells the owner through the callback and then
 * closes the window.
 */
#include "applets/common/ui/QIRDebugForm.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

namespace pallix::applets {

namespace {

// Height of the button strip; FormResize takes it off the console's height, so the two always fill
// the window together.
constexpr int kPanelHeight = 41;

// Both variants show these lines first. They end in "due to:", so a list of numbered reasons has
// to follow directly.
const char* const kCommonLegend[] = {
    "",
    "Packets sent from the Host to the Logger are",
    "preceded by <cmd> and are colored green.",
    "",
    "Packets received by the Host are colored blue",
    "and preceded by:",
    "",
    "<OK> if the packet had no errors",
    "<Err> if the packet had a NAK error or was aborted",
    "<Timeout> with no packet data if no packet was received",
    "",
    "Following received packets, a line of numbers in red,",
    "and separated by colons, shows the number of packet",
    "retries due to:",
    "",
};

const char* const kQirReasons[] = {
    "1) Not receiving the Start Byte",
    "2) Not receiving a Stop Byte",
    "3) Sequence number out of order",
    "4) Command not matching command that was sent",
    "5) Minor errors",
};

const char* const kQserReasons[] = {
    "1) Not receiving the Start Byte",
    "2) Not receiving a Stop Byte",
    "3) Command not matching command that was sent",
    "4) Minor errors that prompted a retry of the command",
};

}  // namespace

TDebugQIRDialog::TDebugQIRDialog(Variant variant, std::function<void()> uncheckDebugItem,
                                 QWidget* parent)
    : QDialog(parent), uncheckDebugItem_(std::move(uncheckDebugItem)) {
    const bool qir = variant == Variant::Qir;
    setWindowTitle(qir ? QStringLiteral("QIR Commands") : QStringLiteral("QSER Packets"));
    // No close button is asked for in the title bar; Done is the way out that also unchecks the
    // menu item.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint);

    StatusConsole = new TColorConsole(this);
    StatusConsole->setObjectName(QStringLiteral("StatusConsole"));
    // The buffer size is set before the first line goes in.
    StatusConsole->SetBufferSize(30000);
    StatusConsole->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StatusConsole->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StatusConsole->AddLine(qir ? "QIR packets will be displayed in hex"
                               : "QSER packets will be displayed in hex");
    for (const char* line : kCommonLegend) StatusConsole->AddLine(line);
    if (qir)
        for (const char* line : kQirReasons) StatusConsole->AddLine(line);
    else
        for (const char* line : kQserReasons) StatusConsole->AddLine(line);

    BottomPanel = new QWidget(this);
    MarkButton = new QPushButton(QStringLiteral("Mark"), BottomPanel);
    ClearButton = new QPushButton(QStringLiteral("Clear"), BottomPanel);
    DoneButton = new QPushButton(QStringLiteral("Done"), BottomPanel);
    for (QPushButton* button : {MarkButton, ClearButton, DoneButton}) {
        button->resize(75, 25);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        button->setAutoDefault(false);
    }
    connect(MarkButton, &QPushButton::clicked, this, [this] { MarkButtonClick(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    connect(DoneButton, &QPushButton::clicked, this, [this] { DoneButtonClick(); });

    // The size must be set before the move, because rect().center() is half of it and centres the
    // window on the screen.
    resize(431, 383);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TDebugQIRDialog::DoneButtonClick() {
    // The callback may be empty, as it is by default, and calling an empty std::function would
    // throw.
    if (uncheckDebugItem_) uncheckDebugItem_();
    close();
}

// The legend is not added again afterwards.
void TDebugQIRDialog::ClearButtonClick() { StatusConsole->Clear(); }

void TDebugQIRDialog::MarkButtonClick() { StatusConsole->AddLine(kMarkLine); }

void TDebugQIRDialog::FormResize() {
    const int width = this->width();
    StatusConsole->setGeometry(0, 0, width, height() - kPanelHeight);
    BottomPanel->setGeometry(0, height() - kPanelHeight, width, kPanelHeight);
    // Each button is centred in its own third, counted from the right edge. At a width of 431 a
    // third is 143, so the centres are 360 for Done, 217 for Clear and 74 for Mark. The integer
    // division's remainder ends up at the left.
    const int third = width / 3;
    const auto centre = [&](QPushButton* button, int x) {
        button->move(x - button->width() / 2, (kPanelHeight - button->height()) / 2);
    };
    centre(DoneButton, width - third / 2);
    centre(ClearButton, width - third - third / 2);
    centre(MarkButton, width - 2 * third - third / 2);
}

void TDebugQIRDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The children must exist by the time a resize event arrives, since this places them without
    // checking.
    FormResize();
}

}  // namespace pallix::applets
