/*
 * Runs the dialog that launches a row of loggers, one per press of Start, staying open in between.
 * DoModal fills the controls from the members and marks the coming launch as the first of a
 * series. OnStart reads the controls back, asks makeDevice_ for the connected device and launches
 * it if it is a logger. Two fields carry the series from one press to the next: stored_ holds a
 * clone of the last successful launch's parameters, and first_ tells whether they may be used.
 */
#include "shell/MultiLaunchDlg.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <typeinfo>

#include "datamodel/DeviceError.h"
#include "devices/DeviceUi.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/BusyScope.h"
#include "services/DialogControls.h"
#include "shell/PXApp.h"
#include "shell/WaitCursor.h"

namespace pallix {

CMultiLaunchDlg::CMultiLaunchDlg(MakeDevice makeDevice, AfterStart afterStart, QWidget* parent)
    : QDialog(parent), makeDevice_(std::move(makeDevice)), afterStart_(std::move(afterStart)) {
    setWindowTitle(QStringLiteral("Multiple Launch"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* columns = new QHBoxLayout(this);
    columns->setSizeConstraint(QLayout::SetFixedSize);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);
    auto* note = new QLabel(QString::fromLatin1(kMultiLaunchNote), this);
    note->setWordWrap(true);
    // Word wrap needs a width to wrap at; measuring it as 58 average characters keeps the line
    // length in step with the dialog's font.
    note->setFixedWidth(note->fontMetrics().averageCharWidth() * 58);
    left->addWidget(note);
    own_ = new QRadioButton(QStringLiteral("&Use Existing Logger Descriptions"), this);
    Named(own_, kIdOwnDescriptions);
    entered_ = new QRadioButton(
        QStringLiteral("&Enter A Description (will be used for all loggers)"), this);
    Named(entered_, kIdEnteredDescription);
    auto* choices = new QButtonGroup(this);
    choices->addButton(own_, 0);
    choices->addButton(entered_, 1);
    edit_ = new QLineEdit(this);
    Named(edit_, kIdDescription);
    edit_->setMaxLength(kMaxDescription);
    left->addWidget(own_);
    left->addWidget(entered_);
    left->addWidget(edit_);

    auto* buttons = new QVBoxLayout;
    columns->addLayout(buttons);
    auto* start = new QPushButton(QStringLiteral("&Start"), this);
    Named(start, kIdStart);
    start->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    Named(close, kIdClose);
    buttons->addWidget(start);
    buttons->addWidget(close);
    buttons->addStretch(1);

    // clicked comes from a user's action and not from setChecked, so UpdateData leaves the edit's
    // enabled state alone.
    connect(own_, &QRadioButton::clicked, this, [this] { edit_->setEnabled(false); });
    connect(entered_, &QRadioButton::clicked, this, [this] { edit_->setEnabled(true); });
    connect(start, &QPushButton::clicked, this, &CMultiLaunchDlg::OnStart);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

CMultiLaunchDlg::~CMultiLaunchDlg() = default;

int CMultiLaunchDlg::DoModal() {
    OnInitDialog();
    return platform::CurrentUi().ExecDialog(*this);
}

void CMultiLaunchDlg::OnInitDialog() {
    UpdateData(false);
    edit_->setEnabled(false);
    first_ = true;
}

// With save true the controls go into the members, with false the members into the controls.
// Nothing is validated, so the result is true either way.
bool CMultiLaunchDlg::UpdateData(bool save) {
    if (save) {
        descriptionChoice = entered_->isChecked() ? 1 : 0;
        description = edit_->text().left(kMaxDescription);
        return true;
    }
    (descriptionChoice == 1 ? entered_ : own_)->setChecked(true);
    edit_->setText(description);
    return true;
}

void CMultiLaunchDlg::Message(const char* text, int icon) {
    platform::CurrentUi().MessageBox(
        this, QString::fromLatin1(text), QGuiApplication::applicationDisplayName(),
        platform::MessageButtons::Ok, static_cast<platform::MessageIcon>(icon));
}

void CMultiLaunchDlg::OnStart() {
    UpdateData(true);
    BusyScope busy;
    {
        WaitCursor wait;
        int error = 0;
        std::unique_ptr<CDevice> device = makeDevice_ ? makeDevice_(error) : nullptr;
        if (!device) {
            wait.Restore();
            if (error != kUserCancelled) CurrentDeviceUi().ShowLoggerError(error);
        } else if (auto* logger = dynamic_cast<CLogger*>(device.get()); !logger) {
            wait.Restore();
            Message(CPXApp::kNotSupported, static_cast<int>(platform::MessageIcon::None));
        } else {
            const std::string entered = platform::ToWindows1252(description);
            if (!first_ && stored_) {
                // An empty description lets the launch dialog show the logger's own.
                stored_->SetDescription(descriptionChoice == 1 ? entered : std::string());
                // A change of model shows only here, when the logger throws on parameters that are
                // not its own. Setting first_ back to true then makes the launch below run as the
                // start of a new series.
                try {
                    logger->SetLaunchParameters(*stored_);
                } catch (const std::bad_cast&) {
                    // Another model: its own settings, as for the first of a series.
                    wait.Restore();
                    Message(kNewLoggerType, static_cast<int>(platform::MessageIcon::Information));
                    first_ = true;
                }
            } else {
                wait.Restore();
                Message(kNewLoggerType, static_cast<int>(platform::MessageIcon::Information));
                first_ = true;
                if (descriptionChoice == 1 && logger->GetLaunchParameters())
                    logger->GetLaunchParameters()->SetDescription(entered);
            }
            wait.Show();
            // Two loggers of model A and one of B give LaunchEx(false), LaunchEx(true),
            // LaunchEx(false), with stored_ replaced after each success. A failed launch changes
            // neither field here, so the next press can still use the last good settings.
            if (logger->LaunchEx(!first_)) {
                stored_ = logger->CloneLaunchParameters();
                first_ = false;
            } else {
                wait.Restore();
                CurrentDeviceUi().ShowLoggerError(device->GetErrorCode());
            }
        }
    }
    // The inner block has ended, so the device is already destroyed when the callback runs, while
    // busy still holds.
    if (afterStart_) afterStart_();
}

}  // namespace pallix
