/*
 * Modal entry of a logging interval with a running readout of how long the memory lasts at it. The
 * constructor builds the widgets around a plain line edit, and OnInitDialog turns that placeholder
 * into the time field by attaching m_Interval to it. From then on a timer keeps the duration text
 * in step with the entry until the dialog ends. DoModal runs these steps in order, and the caller
 * reads the chosen interval from m_Interval afterwards.
 */
#include "devices/ui/OldCustomIntervalDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/UiServices.h"

namespace pallix {

COldCustomIntervalDlg::COldCustomIntervalDlg(std::uint32_t capacity, QWidget* parent,
                                             DeviceDlgServices services)
    : QDialog(parent), capacity_(capacity), services_(std::move(services)) {
    setWindowTitle(QStringLiteral("Enter Interval"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout(this);
    // The window takes its size from the layout and the user can't resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    label_ = new QLabel(QStringLiteral("HH:MM:SS"), this);
    label_->setObjectName(QString::number(kIdLabel));
    grid->addWidget(label_, 0, 0);

    // Stands where the time field goes until the dialog is initialised.
    auto* placeholder = new QLineEdit(this);
    // OnInitDialog finds the placeholder by this object name, so the two must stay the same.
    placeholder->setObjectName(QString::number(kIdTime));
    grid->addWidget(placeholder, 0, 1);

    auto* group = new QGroupBox(QStringLiteral("Interval (Duration):"), this);
    auto* inGroup = new QVBoxLayout(group);
    duration_ = new QLabel(group);
    duration_->setObjectName(QString::number(kIdDuration));
    // Room for a long text is reserved up front; otherwise the fixed-size window would change its
    // width as the duration text changes.
    duration_->setMinimumWidth(duration_->fontMetrics().horizontalAdvance(
        QStringLiteral("9 Hrs, 59 Mins, 59 Secs  (9999 Days, 23 Hrs, 59 Mins)")));
    inGroup->addWidget(duration_);
    grid->addWidget(group, 1, 0, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(kIdOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(kIdCancel));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 2, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Only the period is set here; ticks begin in OnInitDialog, once the entry is ready.
    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &COldCustomIntervalDlg::OnTimer);
}

COldCustomIntervalDlg::~COldCustomIntervalDlg() = default;

int COldCustomIntervalDlg::DoModal() {
    OnInitDialog();
    const int result = platform::CurrentUi().ExecDialog(*this);
    timer_.stop();
    // QDialog::Rejected is 0 while kIdCancel is 2, so the result is mapped rather than returned as
    // it is.
    return result == QDialog::Accepted ? kIdOk : kIdCancel;
}

void COldCustomIntervalDlg::OnInitDialog() {
    m_Interval.SetInterval(CInterval(2, 0, 0, 0, 0));
    m_Interval.SetTimeRange(0, 0, 1, 9, 0, 0);
    // A repeated call resets the value and the range but keeps the control that is already
    // attached.
    if (!m_Interval.IsAttached())
        m_Interval.Initialize(findChild<QWidget*>(QString::number(kIdTime)),
                              services_.GetDateTimeFormats().timeSeparator);
    label_->setBuddy(m_Interval.GetTimeCtrl());
    WriteLabel();
    // Shows the duration at once instead of leaving the label empty until the first tick.
    WriteDuration();
    timer_.start();
}

void COldCustomIntervalDlg::OnTimer() { WriteDuration(); }

void COldCustomIntervalDlg::WriteLabel() {
    // String 12039 "HH%cMM%cSS".
    const QChar sep = QLatin1Char(services_.GetDateTimeFormats().timeSeparator);
    label_->setText(QStringLiteral("HH") + sep + QStringLiteral("MM") + sep + QStringLiteral("SS"));
}

void COldCustomIntervalDlg::WriteDuration() {
    duration_->setText(QString::fromStdString(m_Interval.GetInterval().FormatText(
        capacity_, CInterval::kEntryMask, CInterval::kDurationMask)));
}

QString COldCustomIntervalDlg::GetDurationText() const { return duration_->text(); }

void COldCustomIntervalDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The user may have changed the time separator.
    if (event->type() == QEvent::LocaleChange) WriteLabel();
}

// OK, Cancel and closing the window all end here, so the timer stops whichever way the user
// leaves.
void COldCustomIntervalDlg::done(int result) {
    timer_.stop();
    QDialog::done(result);
}

}  // namespace pallix
