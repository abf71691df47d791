/*
 * Builds and runs the frame that concrete launch dialogs fill in. A derived class assembles its
 * rows from the Build and Add methods and sets description_, which ShowTitle needs. DoModal then
 * lets the derived OnInitDialog fill the controls and runs the event loop, while the timer
 * refreshes the clock and polls the logger. Start closes the window once reading back, checking
 * and confirming have all succeeded; done() stops the polling.
 */
#include "devices/ui/LaunchDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "devices/Device.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

CLaunchDlg::CLaunchDlg(CDevice* device, QWidget* parent, DeviceDlgServices services)
    : QDialog(parent), device_(device), services_(std::move(services)) {
    setWindowTitle(QStringLiteral("Launch"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    top_ = new QHBoxLayout(this);
    top_->setSizeConstraint(QLayout::SetFixedSize);
    grid_ = new QGridLayout;
    top_->addLayout(grid_, 1);

    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &CLaunchDlg::OnTimer);
}

CLaunchDlg::~CLaunchDlg() = default;

void CLaunchDlg::BuildTitleRows(const TitleIds& ids, const QString& modelText,
                                const QString& dateText) {
    modelName_ = Named(new QLabel(modelText, this), ids.modelName);
    QFont bold = modelName_->font();
    bold.setBold(true);
    modelName_->setFont(bold);
    grid_->addWidget(modelName_, 0, 0, 1, 4);

    serialNumber_ = AddReadOnlyField(*this, *grid_, 1, QStringLiteral("S/N:"), ids.serialNumber);
    grid_->addWidget(new QLabel(QStringLiteral("Date:"), this), 1, 2);
    dateTime_ = Named(new QLabel(dateText, this), ids.dateTime);
    // The minimum width comes from a full-length sample, so the ticking text does not keep
    // changing the width of the fixed-size window.
    dateTime_->setMinimumWidth(
        dateTime_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000  00:00:00 AM")));
    grid_->addWidget(dateTime_, 1, 3);
}

QHBoxLayout* CLaunchDlg::BuildOptions(int triangleId) {
    auto* label = new QLabel(QStringLiteral("&Advanced Options"), this);
    triangle_ = Named(new CTriangleCtrl(this), triangleId);
    label->setBuddy(triangle_);
    // These models have no options to fold away: the dialog always shows at full size.
    triangle_->setEnabled(false);
    triangle_->setVisible(false);
    connect(triangle_, &QAbstractButton::clicked, this, &CLaunchDlg::OnTriangle);
    auto* options = new QHBoxLayout;
    options->addWidget(label);
    options->addWidget(triangle_);
    options->addStretch(1);
    return options;
}

void CLaunchDlg::AddCompactMark(int row, int id) {
    // Marks where the folded dialog would end; shows nothing.
    compactMark_ = Named(new QWidget(this), id);
    compactMark_->setFixedHeight(0);
    grid_->addWidget(compactMark_, row, 0, 1, 4);
}

void CLaunchDlg::AddButtons() { top_->addLayout(BuildLaunchButtons(*this)); }

void CLaunchDlg::SetTitleChoices(const LaunchChoices& choices) {
    m_ModelName = choices.modelName;
    m_SerialNumber = choices.serialNumber;
    m_Description = choices.description;
}

// The name and serial number are for display, so the description alone goes back to the record.
void CLaunchDlg::GetTitleChoices(LaunchChoices& choices) const {
    choices.description = m_Description;
}

void CLaunchDlg::ShowTitle() {
    modelName_->setText(platform::FromWindows1252(m_ModelName));
    serialNumber_->setText(QString::number(m_SerialNumber));
    description_->setText(platform::FromWindows1252(m_Description));
}

int CLaunchDlg::DoModal() {
    // A failed initialisation counts as a cancel, and the window is never shown.
    if (!OnInitDialog()) return kLaunchDlgCancel;
    const int result = platform::CurrentUi().ExecDialog(*this);
    timer_.stop();
    return result == QDialog::Accepted ? kLaunchDlgOk : kLaunchDlgCancel;
}

platform::CalTime CLaunchDlg::Now() const { return device_ ? device_->Now() : platform::TimeNow(); }

void CLaunchDlg::StoreRects() {
    // The folded height ends at the mark; the options below it would be hidden.
    layout()->activate();
    // The mark's position is read below, so the size must be settled first, even though the window
    // is not on screen yet.
    adjustSize();
    fullRect_ = geometry();
    compactRect_ = fullRect_;
    // The mark has no height, so bottom() + 1 is its top edge: at y = 200 its bottom() is 199 and
    // the folded height becomes 200.
    compactRect_.setHeight(compactMark_->geometry().bottom() + 1);
}

// The first request made through TickLive merely primes the link and reports no failure, so it
// cannot end the dialog just before the timer starts.
void CLaunchDlg::StartLive() {
    ShowDateTime();
    PollLogger();
    timer_.start();
}

void CLaunchDlg::OnTimer() {
    ShowDateTime();
    PollLogger();
}

void CLaunchDlg::ShowDateTime() { ShowLaunchClock(dateTime_, services_, Now()); }

void CLaunchDlg::OnOK() {
    // The order matters: CheckChoices judges the members, which UpdateData has to fill from the
    // controls first. A refusal in either leaves the dialog open.
    if (!UpdateData(true) || !CheckChoices()) return;
    if (services_.ConfirmLaunch(this)) CloseWithWaitCursor(*this, QDialog::Accepted);
}

void CLaunchDlg::OnTriangle() {
    const QRect& target = triangle_ && triangle_->m_State ? fullRect_ : compactRect_;
    resize(target.size());
}

void CLaunchDlg::OnCancel() { CloseWithWaitCursor(*this, QDialog::Rejected); }

void CLaunchDlg::OnHelp() { services_.ShowHelp(); }

void CLaunchDlg::done(int result) {
    // Nothing talks to the logger once the dialog has ended.
    timer_.stop();
    // Set before the base class runs, so that HasEnded() is already true for whatever
    // QDialog::done sets off.
    ended_ = true;
    QDialog::done(result);
}

}  // namespace pallix
