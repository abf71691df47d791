/*
 * Searches the line for loggers by broadcast ping and lets the user pick one from the resulting
 * list. Execute waits in a message loop of its own, and RefreshButtonClick runs a whole search in
 * one call, so clicks are handled while one of the two is still running. The Stop and Cancel
 * handlers therefore just abort the link and set flags, which the loops look at between steps. The
 * caption of ControlButton tells whether a search is running and so what a click on it means.
 */
#include "applets/cressel/ui/LoggerSearchProgressForm.h"

#include <strings.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <algorithm>
#include <charconv>

#include "applets/common/ui/QtAppletUi.h"
#include "platform/qt/Windows1252.h"

namespace pallix::applets {

namespace {

constexpr int kTopHeight = 73;
constexpr int kBottomHeight = 41;
// Where an entry's text is kept byte for byte.
constexpr int kEntryRole = Qt::UserRole;

// Reads the stored bytes and not the shown text, which has been converted from Windows-1252 and
// would give other bytes for characters beyond ASCII.
std::string EntryText(const QListWidgetItem* item) {
    return item->data(kEntryRole).toByteArray().toStdString();
}

QString LoggersFound(int count) {
    return count == 1 ? QStringLiteral("1 logger found")
                      : QString::number(count) + QStringLiteral(" loggers found");
}

}  // namespace

TLoggerSearchProgress::TLoggerSearchProgress(CresselSession& session, AppletUi& ui, QWidget* parent)
    : QDialog(parent), session_(session), ui_(ui) {
    setWindowTitle(QStringLiteral("Logger List"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    TopPanel = new QWidget(this);
    Label1 = new QLabel(QStringLiteral("Looking for Vexo Cressel loggers"), TopPanel);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(QStringLiteral("You may CANCEL this operation"), TopPanel);
    Label3 = new QLabel(QStringLiteral("List of loggers found:"), TopPanel);
    Label1->move(0, 6);
    Label2->move(0, 28);
    Label3->move(8, 52);
    Label3->adjustSize();

    LoggerListBox = new QListWidget(this);
    LoggerListBox->installEventFilter(this);
    connect(LoggerListBox, &QListWidget::itemDoubleClicked, this,
            [this] { LoggerListBoxDblClick(); });

    BottomPanel = new QWidget(this);
    RefreshButton = new QPushButton(QStringLiteral("Refresh"), BottomPanel);
    ControlButton = new QPushButton(QStringLiteral("OK"), BottomPanel);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomPanel);
    for (QPushButton* button : {RefreshButton, ControlButton, CancelButton}) {
        button->resize(75, 25);
        button->setAutoDefault(false);
    }
    ControlButton->setDefault(true);
    connect(RefreshButton, &QPushButton::clicked, this, [this] { RefreshButtonClick(); });
    connect(ControlButton, &QPushButton::clicked, this, [this] { ControlButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    resize(329, 214);
    FormResize();
}

bool TLoggerSearchProgress::Execute(const std::string& operation) {
    OperationName = operation;
    Done = StopRequested = CancelRequested = false;
    setWindowTitle(QStringLiteral("Logger List for ") + QString::fromStdString(operation));
    if (LoggerListBox->count() > 0) {
        ShowFinished(LoggerListBox->count());
        show();
    } else {
        LoggerListBox->clear();
        show();
        RefreshButtonClick();
    }
    // A search cancelled on this first run leaves a partial list; emptying it makes the next
    // Execute search again. A Cancel in the loop below keeps the entries.
    if (CancelRequested) {
        hide();
        LoggerListBox->clear();
        return false;
    }
    while (!Done) {
        ui_.ProcessMessages();
        if (!Done) WaitForUser();
    }
    hide();
    return !CancelRequested;
}

std::optional<std::string> TLoggerSearchProgress::SelectedEntry() const {
    const QListWidgetItem* item = LoggerListBox->currentItem();
    // A current item need not be selected in Qt, so both are asked.
    if (!item || !item->isSelected()) return std::nullopt;
    return EntryText(item);
}

std::vector<std::string> TLoggerSearchProgress::Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < LoggerListBox->count(); ++i)
        entries.push_back(EntryText(LoggerListBox->item(i)));
    return entries;
}

bool TLoggerSearchProgress::Listed(std::uint32_t serial) const {
    // The colon and space end the number: 12 gives "12: ", which does not match an entry starting
    // "123: ".
    const std::string prefix = std::to_string(serial) + ": ";
    for (int i = 0; i < LoggerListBox->count(); ++i)
        if (EntryText(LoggerListBox->item(i)).rfind(prefix, 0) == 0) return true;
    return false;
}

void TLoggerSearchProgress::AddEntry(const std::string& entry) {
    int row = 0;
    // Passes over entries that compare lower or equal without regard to case, so equal ones keep
    // their order of arrival. The order is that of text, not of numbers: "100: A" comes before
    // "99: B".
    while (row < LoggerListBox->count() &&
           ::strcasecmp(EntryText(LoggerListBox->item(row)).c_str(), entry.c_str()) <= 0)
        ++row;
    auto* item = new QListWidgetItem(platform::FromWindows1252(entry));
    item->setData(kEntryRole, QByteArray::fromStdString(entry));
    LoggerListBox->insertItem(row, item);
}

// Each round looks for one logger: a broadcast ping yields a serial number, a ping to that number
// confirms it, and its description is read for the list. The search ends when no logger answers, a
// listed one answers again, the user stops it or the rounds run out.
void TLoggerSearchProgress::RefreshButtonClick() {
    LoggerListBox->clear();
    ShowStarting();
    TQserPort& link = session_.Link();
    session_.FSerialNumber = CresselSession::kBroadcast;
    session_.SendRelease();
    link.Delay(200);
    // Stop is also looked at before each broadcast: one pressed while the loop turned the
    // message loop would otherwise wait out a whole broadcast first.
    for (int round = 0; round < CresselSession::kMaxSearchRounds && !StopRequested; ++round) {
        if (!session_.Ping(CresselSession::kBroadcast, 150) || StopRequested) break;
        const std::uint32_t serial = session_.FSerialNumber;
        // A listed logger answering again was not silenced by its own address and would
        // answer every round from now on.
        if (Listed(serial)) break;
        // If the session holds another number after this ping, the answer was not from the logger
        // addressed and nothing is listed; the search goes on with the next round.
        if (session_.Ping(serial, 50) && session_.FSerialNumber == serial) {
            session_.ReadMemory(64, 40);
            const std::string& payload = session_.MemoryPayload();
            // With serial 1234 and the bytes of "Pump" followed by a zero, the entry is "1234:
            // Pump". Without a zero, find gives npos and substr keeps the whole payload.
            AddEntry(std::to_string(serial) + ": " + payload.substr(0, payload.find('\0')));
        }
        ShowSearching(LoggerListBox->count());
        if (LoggerListBox->count() > 0) LoggerListBox->setCurrentRow(0);
        if (StopRequested) break;
        ui_.ProcessMessages();
    }
    if (LoggerListBox->count() > 0)
        ShowFinished(LoggerListBox->count());
    else
        ShowNoneFound();
    LoggerListBox->setFocus();
}

// True once ShowFinished or ShowNoneFound has put the operation's name on the button; during a
// search it reads "Stop search".
bool TLoggerSearchProgress::OperationShown() const {
    return ControlButton->text() == QString::fromStdString(OperationName);
}

void TLoggerSearchProgress::ControlButtonClick() {
    session_.Link().Abort();
    StopRequested = true;
    // During a search a click just stops it and the window stays open for a choice; afterwards the
    // same button accepts and ends Execute.
    if (OperationShown()) {
        Cancelled = false;
        Done = true;
    }
}

void TLoggerSearchProgress::LoggerListBoxDblClick() {
    if (!OperationShown()) return;
    Cancelled = false;
    Done = true;
}

void TLoggerSearchProgress::CancelButtonClick() {
    session_.Link().Abort();
    // StopRequested ends a running search, Done ends the loop in Execute, and CancelRequested
    // makes Execute return false.
    StopRequested = Done = CancelRequested = Cancelled = true;
}

void TLoggerSearchProgress::EscapePressed() { session_.Link().Abort(); }

void TLoggerSearchProgress::ShowStarting() {
    // A stopped search leaves StopRequested set; uncleared, it would end the next search before
    // its first broadcast.
    StopRequested = CancelRequested = false;
    Label1->setText(QStringLiteral("Searching for Vexo Cressel loggers"));
    Label2->setText(QStringLiteral("You may CANCEL this operation"));
    CancelButton->setEnabled(true);
    ControlButton->setEnabled(false);
    ControlButton->setText(QStringLiteral("Stop search"));
    // The search turns the message loop itself, so a second click on Refresh would start a search
    // inside this one.
    RefreshButton->setEnabled(false);
    LayoutControls();
}

void TLoggerSearchProgress::ShowSearching(int count) {
    Label1->setText(QStringLiteral("Searching for loggers - ") + LoggersFound(count));
    Label2->setText(QStringLiteral("You may STOP at any time"));
    CancelButton->setEnabled(true);
    ControlButton->setEnabled(true);
    ControlButton->setText(QStringLiteral("Stop search"));
    RefreshButton->setEnabled(false);
    LayoutControls();
}

void TLoggerSearchProgress::ShowNoneFound() {
    Label1->setText(QStringLiteral("No loggers were found"));
    Label2->clear();
    for (QPushButton* button : {RefreshButton, ControlButton, CancelButton})
        button->setEnabled(true);
    ControlButton->setText(QString::fromStdString(OperationName));
    LayoutControls();
}

void TLoggerSearchProgress::ShowFinished(int count) {
    Label1->setText(QStringLiteral("Finished searching - ") + LoggersFound(count));
    Label2->setText(QStringLiteral("Choose one below"));
    for (QPushButton* button : {RefreshButton, ControlButton, CancelButton})
        button->setEnabled(true);
    ControlButton->setText(QString::fromStdString(OperationName));
    LayoutControls();
}

void TLoggerSearchProgress::LayoutControls() {
    const int width = TopPanel->width();
    for (QLabel* label : {Label1, Label2}) {
        label->adjustSize();
        // A label 101 wide in a panel 329 wide goes to 164 - 50 = 114; one wider than the panel
        // starts at 0.
        label->move(std::max(0, width / 2 - label->width() / 2), label->y());
    }
}

void TLoggerSearchProgress::FormResize() {
    const int w = width();
    const int h = height();
    TopPanel->setGeometry(0, 0, w, kTopHeight);
    BottomPanel->setGeometry(0, std::max(kTopHeight, h - kBottomHeight), w, kBottomHeight);
    LoggerListBox->setGeometry(0, kTopHeight, w, std::max(0, h - kTopHeight - kBottomHeight));
    const int third = w / 3;
    const auto place = [](QPushButton* button, int point) {
        button->move(point - button->width() / 2, 8);
    };
    // Each button is centred in a third of the width. At 329 a third is 109, the centres are 275,
    // 166 and 57, and buttons 75 wide start at 238, 129 and 20.
    place(CancelButton, w - third / 2);
    place(ControlButton, w - third - third / 2);
    place(RefreshButton, w - 2 * third - third / 2);
    LayoutControls();
}

void TLoggerSearchProgress::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TLoggerSearchProgress::keyPressEvent(QKeyEvent* event) {
    // QDialog would close on Escape; taking the key here keeps the window open.
    if (event->key() == Qt::Key_Escape) {
        EscapePressed();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TLoggerSearchProgress::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LoggerListBox && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        EscapePressed();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TLoggerSearchProgress::closeEvent(QCloseEvent* event) {
    // The window has no close box; a close asked for otherwise counts as Cancel.
    CancelButtonClick();
    // Execute hides the window itself once it sees Done, so Qt must not close it.
    event->ignore();
}

}  // namespace pallix::applets
