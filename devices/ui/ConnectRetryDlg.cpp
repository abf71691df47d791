/*
 * Asks for a port to try again after a failed connection, and can hand over to a port test
 * supplied by the caller. RetryPortMap links combo positions to port numbers, and UpdateData uses
 * it in both directions. OnInitDialog loads the controls and words the message from port; Retry
 * and Test save the choice back into port, which the caller reads after an accepted end.
 */
#include "devices/ui/ConnectRetryDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/UiServices.h"

namespace pallix {

namespace {

constexpr int kMessageWidth = 270;

void Report(QWidget* dialog, const char* text) {
    platform::CurrentUi().MessageBox(dialog, QString::fromLatin1(text),
                                     QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::None);
}

}  // namespace

// An unknown position returns false and leaves port untouched. That covers -1, the combo's index
// when nothing is selected.
bool RetryPortMap::Lookup(int position, int& port) const {
    const auto it = pairs_.find(position);
    if (it == pairs_.end()) return false;
    port = it->second;
    return true;
}

// Searches the values one by one, since the map is keyed by position. If two positions held the
// same port, the first one met would win; MakeRetryPortMap gives each position its own port.
bool RetryPortMap::LookupKey(int port, int& position) const {
    for (const auto& [key, value] : pairs_) {
        if (value == port) {
            position = key;
            return true;
        }
    }
    return false;
}

// Position 0 becomes port 1, position 1 port 2 and so on, in step with the combo items the dialogs
// add.
RetryPortMap MakeRetryPortMap() {
    RetryPortMap map;
    for (int position = 0; position < CConnectRetryDlg::kPortCount; ++position)
        map.SetAt(position, position + 1);
    return map;
}

QString FormatConnectRetryMessage(int port) {
    return QString::fromLatin1(kConnectRetryFormat)
        .replace(QStringLiteral("%d"), QString::number(port));
}

// test is moved into test_, so the body must ask test_ whether there is a hook. help is not stored
// as a member; the lambda at the end keeps its own copy.
CConnectRetryDlg::CConnectRetryDlg(QWidget* parent, PortTest test, Help help)
    : QDialog(parent), map_(MakeRetryPortMap()), test_(std::move(test)) {
    setWindowTitle(QStringLiteral("Connect Retry"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(14);

    message_ = new QLabel(this);
    message_->setObjectName(QString::number(kIdMessage));
    message_->setWordWrap(true);
    message_->setFixedWidth(kMessageWidth);
    message_->setMinimumHeight(2 * message_->fontMetrics().lineSpacing());
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(message_, 0, 0, 1, 2);

    ports_ = new QComboBox(this);
    ports_->setObjectName(QString::number(kIdPort));
    for (int port = 1; port <= kPortCount; ++port)
        ports_->addItem(QStringLiteral("COM%1").arg(port));
    auto* label = new QLabel(QStringLiteral("Logger &Serial Port:"), this);
    label->setBuddy(ports_);
    grid->addWidget(label, 1, 0);
    grid->addWidget(ports_, 1, 1);
    grid->setRowStretch(2, 1);

    const auto button = [this](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        return b;
    };
    auto* retry = button(QStringLiteral("&Retry"), kIdRetry);
    // Enter presses Retry.
    retry->setDefault(true);
    auto* cancel = button(QStringLiteral("Cancel"), kIdCancel);
    auto* testButton = button(QStringLiteral("&Test"), kIdTest);
    auto* helpButton = button(QStringLiteral("Help"), kIdHelp);
    // The port test and the help are the application's; without them they are not offered.
    testButton->setEnabled(static_cast<bool>(test_));
    helpButton->setEnabled(static_cast<bool>(help));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {retry, cancel, testButton, helpButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 3, 1);

    connect(retry, &QPushButton::clicked, this, &CConnectRetryDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(testButton, &QPushButton::clicked, this, &CConnectRetryDlg::OnTest);
    if (help) connect(helpButton, &QPushButton::clicked, this, [help] { help(); });
}

int CConnectRetryDlg::DoModal() {
    OnInitDialog();
    return platform::CurrentUi().ExecDialog(*this);
}

// UpdateData first puts the old message into the label, so the new one has to be set after it. Its
// result is not needed here: with a port that is not in the map the user gets the report, an empty
// selection and a message that still names the port.
void CConnectRetryDlg::OnInitDialog() {
    UpdateData(false);
    message = FormatConnectRetryMessage(port);
    message_->setText(message);
}

// Saving changes message and port only after the lookup succeeds, so a failed save leaves both as
// they were. Loading port 3 selects position 2, the item COM3; a port outside the map clears the
// selection.
bool CConnectRetryDlg::UpdateData(bool save) {
    if (save) {
        int chosen = 0;
        if (!map_.Lookup(ports_->currentIndex(), chosen)) {
            Report(this, kPortValueNotFoundText);
            return false;
        }
        message = message_->text();
        port = chosen;
        return true;
    }
    message_->setText(message);
    int position = 0;
    if (!map_.LookupKey(port, position)) {
        ports_->setCurrentIndex(-1);
        Report(this, kPortKeyNotFoundText);
        return false;
    }
    ports_->setCurrentIndex(position);
    return true;
}

// With no valid selection the dialog stays open, after UpdateData has reported it.
void CConnectRetryDlg::OnOK() {
    if (UpdateData(true)) done(QDialog::Accepted);
}

// Saves first, so that the test starts on the port now selected. An empty result from the test
// returns to the open dialog; a port number ends it as Retry would, with that port.
void CConnectRetryDlg::OnTest() {
    if (!test_ || !UpdateData(true)) return;
    const std::optional<int> tested = test_(port);
    if (!tested || !UpdateData(true)) return;
    // Must follow the second save, which sets port from the combo: with COM2 selected and a test
    // that returned 4, port is 2 after the save and 4 from here on.
    port = *tested;
    done(QDialog::Accepted);
    // What waited while the test ran goes through before the retry.
    QCoreApplication::processEvents();
}

}  // namespace pallix
