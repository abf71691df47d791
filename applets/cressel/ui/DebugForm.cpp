/*
 * Searches the line for loggers and records the exchange. A pass alternates a broadcast ping,
 * which yields one serial number, with a ping to that number, until no logger answers, a check
 * fails or a halt is requested. The console shows a short account while FullLog also keeps the
 * frames, which the Full button displays. HaltRequested links the pass, the Retry loop and the
 * Halt button; Busy delays closing until the pass has finished.
 */
#include "applets/cressel/ui/DebugForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <algorithm>

#include "applets/common/Utilities.h"
#include "platform/qt/UiServices.h"

namespace pallix::applets {

namespace {
constexpr int kPanelHeight = 57;
}  // namespace

TDebugDialog::TDebugDialog(CresselSession& session, AppletUi& ui, QWidget* parent)
    : QDialog(parent), session_(session), ui_(ui) {
    setWindowTitle(QStringLiteral("Debugging Messages"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Console1 = new TConsole(this);
    Console1->SetTabSize(2);

    BottomPanel = new QWidget(this);
    Label1 = new QLabel(QStringLiteral("Delay1"), BottomPanel);
    Label2 = new QLabel(QStringLiteral("Delay2"), BottomPanel);
    Label3 = new QLabel(QStringLiteral("# loggers"), BottomPanel);
    Edit1 = new QLineEdit(QStringLiteral("150"), BottomPanel);
    Edit2 = new QLineEdit(QStringLiteral("50"), BottomPanel);
    Edit3 = new QLineEdit(QStringLiteral("1"), BottomPanel);
    int x = 8;
    for (const auto& [label, edit] : {std::pair{Label1, Edit1}, {Label2, Edit2}, {Label3, Edit3}}) {
        label->setGeometry(x, 6, 60, 16);
        edit->setGeometry(x, 24, 57, 21);
        x += 66;
    }
    Button4 = new QPushButton(QStringLiteral("Halt"), BottomPanel);
    Button2 = new QPushButton(QStringLiteral("Full"), BottomPanel);
    Button3 = new QPushButton(QStringLiteral("Retry"), BottomPanel);
    Button1 = new QPushButton(QStringLiteral("Close"), BottomPanel);
    // Four buttons 72 wide with gaps of 6 reach from 222 to 528, within the window's width of 534.
    x = 222;
    for (QPushButton* button : {Button4, Button2, Button3, Button1}) {
        button->setGeometry(x, 21, 72, 25);
        // Without this, Enter in one of the entries would press a button.
        button->setAutoDefault(false);
        x += 78;
    }
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    resize(534, 478);
}

int TDebugDialog::EntryNumber(const QLineEdit& edit) {
    bool ok = false;
    const int value = edit.text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

void TDebugDialog::FormShow() {
    FullLog.clear();
    FoundList.clear();
}

// Halt is left out because it must stay usable while a pass runs.
void TDebugDialog::SetButtonsEnabled(bool on) {
    for (QPushButton* button : {Button1, Button2, Button3}) button->setEnabled(on);
}

void TDebugDialog::Report(const std::string& line) {
    FullLog.push_back(line);
    Console1->AddLine(line);
}

void TDebugDialog::RunDetectionTest() {
    Busy = true;
    // An earlier pass may have left a single logger's number in the session, so the broadcast
    // number is put back before the release.
    session_.FSerialNumber = CresselSession::kBroadcast;
    session_.SendRelease();
    HaltRequested = false;
    SetButtonsEnabled(false);
    Console1->Clear();
    FullLog.clear();
    FoundList.clear();

    // Despite their Delay captions, the first two entries give numbers of tries. An empty entry
    // reads as 0 and becomes 1; 900 becomes 500.
    const int firstTries = std::clamp(EntryNumber(*Edit1), kMinTries, kMaxTries);
    const int confirmTries = std::clamp(EntryNumber(*Edit2), kMinTries, kMaxTries);
    const int expected = EntryNumber(*Edit3);
    int count = 0;
    bool fault = false;
    std::string sent;
    std::string received;
    const auto logFrames = [&](const char* sentTag, const char* receivedTag) {
        FullLog.push_back(sentTag + CresselSession::HexDump(sent));
        FullLog.push_back(receivedTag + CresselSession::HexDump(received));
    };
    // An unanswered broadcast is the normal end of the search, not a fault.
    while (session_.PingTraced(CresselSession::kBroadcast, firstTries, sent, received)) {
        logFrames("First (s):   ", "First (r):   ");
        // Kept aside because the confirming ping can change FSerialNumber, and the two are
        // compared below.
        const std::uint32_t serial = session_.FSerialNumber;
        const std::string number = std::to_string(serial);
        // A logger already confirmed in this pass is expected to stay silent on later broadcasts,
        // so a number heard twice counts as a fault.
        if (std::find(FoundList.begin(), FoundList.end(), number) != FoundList.end()) {
            Report("Double response for logger " + number);
            session_.PingTraced(serial, confirmTries, sent, received);
            fault = true;
            break;
        }
        if (!session_.PingTraced(serial, confirmTries, sent, received)) {
            Report("No confirmation for SN " + number);
            fault = true;
            break;
        }
        logFrames("Confirm (s): ", "Confirm (r): ");
        if (session_.FSerialNumber != serial) {
            Report("Incorrect SN response" +
                   FormattedMessageText("Sent %lu, received %lu",
                                        static_cast<unsigned long>(serial),
                                        static_cast<unsigned long>(session_.FSerialNumber)));
            fault = true;
            break;
        }
        Console1->AddLine(number);
        FoundList.push_back(number);
        FullLog.push_back(number);
        // Reached only after a matching confirmation, so loggers that fail a check are not
        // counted.
        ++count;
        // Gives a click on Halt the chance to be handled before the flag is tested.
        ui_.ProcessMessages();
        if (HaltRequested) break;
    }
    if (fault) {
        // Also ends the Retry loop, which leaves the failing pass on display.
        HaltRequested = true;
        platform::CurrentUi().Beep();
        ui_.ProcessMessages();
    }
    Report(std::to_string(count) + " loggers detected");
    SetButtonsEnabled(true);
    Busy = false;
    // A wrong count stops Retry as a fault does: with 3 entered and 2 found, the loop ends. An
    // entry without a number expects 0 loggers.
    if (count != expected) {
        HaltRequested = true;
        platform::CurrentUi().Beep();
    }
    // Busy must already be false here, or closeEvent would refuse this close as well.
    if (closeWhenIdle_) {
        closeWhenIdle_ = false;
        close();
    }
}

void TDebugDialog::Button3Click() {
    HaltRequested = false;
    // Each pass clears HaltRequested itself, so a halt during the wait has to be seen at the
    // bottom of the loop, before another pass begins.
    do {
        RunDetectionTest();
        session_.Link().Delay(kRetryWaitMs);
    } while (!HaltRequested);
}

void TDebugDialog::Button4Click() { HaltRequested = true; }

// Disabled during a pass, so the log does not grow while it is being copied to the console.
void TDebugDialog::Button2Click() {
    Console1->Clear();
    for (const std::string& line : FullLog) Console1->AddLine(line);
}

void TDebugDialog::Button1Click() { close(); }

void TDebugDialog::closeEvent(QCloseEvent* event) {
    // Ends a wait of Retry, and its repetition.
    session_.Link().Abort();
    HaltRequested = true;
    // A pass runs in the message loop below this one and cannot end before it returns.
    if (Busy) {
        closeWhenIdle_ = true;
        event->ignore();
        return;
    }
    FullLog.clear();
    FoundList.clear();
    QDialog::closeEvent(event);
}

void TDebugDialog::keyPressEvent(QKeyEvent* event) {
    // The window has no button for Esc.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDebugDialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// The button panel keeps its height at the bottom and the console gets the rest: 421 of 478 pixels
// at the initial size.
void TDebugDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Console1->setGeometry(0, 0, width(), height() - kPanelHeight);
    BottomPanel->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
}

}  // namespace pallix::applets
