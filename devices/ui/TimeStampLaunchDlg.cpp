#include "devices/ui/TimeStampLaunchDlg.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <cstdio>

#include "datamodel/TimeStampFile.h"
#include "devices/DeviceUi.h"
#include "devices/Logger.h"
#include "devices/TimeStampIO.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/DateTimeFormat.h"
#include "platform/UiServices.h"
#include "platform/Windows1252.h"
#include "services/DialogControls.h"
#include "services/preferences/DateTimePicture.h"

namespace pallix {

namespace {

// A time format without its AM/PM marker and with a 24-hour clock.
std::string Force24Hour(std::string format) {
    for (const char* twelve : {"%#I", "%I"}) {
        for (std::size_t at = format.find(twelve); at != std::string::npos;
             at = format.find(twelve, at))
            format[at + std::string(twelve).size() - 1] = 'H';
    }
    for (std::size_t at = format.find("%p"); at != std::string::npos; at = format.find("%p")) {
        std::size_t from = at;
        while (from > 0 && format[from - 1] == ' ') --from;
        format.erase(from, at + 2 - from);
    }
    // A marker that led the time leaves a blank in front.
    const std::size_t first = format.find_first_not_of(' ');
    format.erase(0, first == std::string::npos ? format.size() : first);
    return format;
}

// A spin box sizes itself to the ends of its range, which can be shorter texts than the
// dates and times the user picks: room is made for the widest.
void FitWidest(QDateTimeEdit* picker) {
    const QFontMetrics metrics(picker->font());
    const QString format = picker->displayFormat();
    const QString shortest = picker->minimumDateTime().toString(format);
    const QString widest =
        QDateTime(QDate(2000, 12, 28), QTime(22, 58, 58), Qt::UTC).toString(format);
    const int extra = metrics.horizontalAdvance(widest) - metrics.horizontalAdvance(shortest);
    if (extra > 0) picker->setMinimumWidth(picker->sizeHint().width() + extra);
}

std::tm ToTm(const QDateTime& wall) {
    std::tm tm{};
    tm.tm_year = wall.date().year() - 1900;
    tm.tm_mon = wall.date().month() - 1;
    tm.tm_mday = wall.date().day();
    tm.tm_hour = wall.time().hour();
    tm.tm_min = wall.time().minute();
    tm.tm_sec = wall.time().second();
    tm.tm_wday = wall.date().dayOfWeek() % 7;
    tm.tm_yday = wall.date().dayOfYear() - 1;
    return tm;
}

}  // namespace

CTimeStampLaunchDlg::CTimeStampLaunchDlg(CLogger* device, TimeStampFile* image, QWidget* parent,
                                         DeviceDlgServices services)
    : QDialog(parent), device_(device), image_(image), services_(std::move(services)) {
    setWindowTitle(QStringLiteral("Launch"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &CTimeStampLaunchDlg::OnTimer);
}

CTimeStampLaunchDlg::~CTimeStampLaunchDlg() = default;

int CTimeStampLaunchDlg::DoModal() {
    OnInitDialog();
    const int result = platform::CurrentUi().ExecDialog(*this);
    timer_.stop();
    return result == QDialog::Accepted ? kLaunchDlgOk : kLaunchDlgCancel;
}

platform::CalTime CTimeStampLaunchDlg::Now() const {
    if (const auto* stamps = dynamic_cast<const CTimeStampLogger*>(device_)) return stamps->Now();
    return platform::TimeNow();
}

QDateTime CTimeStampLaunchDlg::ToPicker(const LaunchDateTime& value) {
    return QDateTime(QDate(value.year, value.month, value.day),
                     QTime(value.hour, value.minute, value.second), Qt::UTC);
}

LaunchDateTime CTimeStampLaunchDlg::FromPicker(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

QLineEdit* CTimeStampLaunchDlg::MakeTextEdit(int id, int limit) {
    auto* edit = Named(new QLineEdit(this), id);
    edit->setValidator(new MaxLengthValidator(limit, edit));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(limit, QLatin1Char('n'))));
    return edit;
}

QLineEdit* CTimeStampLaunchDlg::MakeReadOnlyEdit(int id) {
    auto* edit = Named(new QLineEdit(this), id);
    edit->setReadOnly(true);
    return edit;
}

CDelayDateTimeCtrl* CTimeStampLaunchDlg::MakeDatePicker(int id) {
    auto* picker = Named(new CDelayDateTimeCtrl(this), id);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(
        PictureToDisplayFormat(FormatToPicture(services_.GetDateTimeFormats().date)));
    FitWidest(picker);
    return picker;
}

CDelayDateTimeCtrl* CTimeStampLaunchDlg::MakeTimePicker(int id, bool force24Hour) {
    auto* picker = Named(new CDelayDateTimeCtrl(this), id);
    std::string format = services_.GetDateTimeFormats().time;
    if (force24Hour) format = Force24Hour(format);
    picker->setDisplayFormat(PictureToDisplayFormat(FormatToPicture(format)));
    FitWidest(picker);
    return picker;
}

CTriangleCtrl* CTimeStampLaunchDlg::MakeTriangle(int id) {
    m_Triangle = Named(new CTriangleCtrl(this), id);
    // These models have no options to fold away: the dialog always shows at full size.
    m_Triangle->setEnabled(false);
    m_Triangle->setVisible(false);
    connect(m_Triangle, &QAbstractButton::clicked, this, &CTimeStampLaunchDlg::OnTriangle);
    return m_Triangle;
}

QWidget* CTimeStampLaunchDlg::MakeCompactMark(int id) {
    // Marks where the folded dialog would end; shows nothing.
    auto* mark = Named(new QWidget(this), id);
    mark->setFixedHeight(0);
    return mark;
}

QLayout* CTimeStampLaunchDlg::MakeButtons() {
    auto* start = Named(new QPushButton(QStringLiteral("&Start"), this), 1);
    start->setDefault(true);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), 2);
    auto* help = Named(new QPushButton(QStringLiteral("Help"), this), 40017);
    connect(start, &QPushButton::clicked, this, &CTimeStampLaunchDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CTimeStampLaunchDlg::OnCancel);
    connect(help, &QPushButton::clicked, this, &CTimeStampLaunchDlg::OnHelp);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);
    return buttons;
}

void CTimeStampLaunchDlg::StoreRects(QWidget* compactMark) {
    layout()->activate();
    adjustSize();
    fullRect_ = geometry();
    compactRect_ = fullRect_;
    compactRect_.setHeight(compactMark->geometry().bottom() + 1);
}

QString CTimeStampLaunchDlg::FormatDate(const std::tm& tm) const {
    return QString::fromStdString(
        platform::FormatDateTime(tm, services_.GetDateTimeFormats().date));
}

QString CTimeStampLaunchDlg::FormatTime(const std::tm& tm) const {
    return QString::fromStdString(
        platform::FormatDateTime(tm, services_.GetDateTimeFormats().time));
}

void CTimeStampLaunchDlg::StartLiveStatus() {
    ShowDateTime();
    UpdateLiveStatus();
    timer_.start();
}

void CTimeStampLaunchDlg::OnTimer() {
    ShowDateTime();
    UpdateLiveStatus();
}

void CTimeStampLaunchDlg::ShowDateTime() {
    std::tm now{};
    if (!dateTime_ || !platform::ToLocal(Now(), now)) return;
    dateTime_->setText(FormatDate(now) + QStringLiteral("  ") + FormatTime(now));
}

void CTimeStampLaunchDlg::UpdateLiveStatus() {
    if (!device_ || !image_) return;
    auto* link = dynamic_cast<TimeStampIO*>(device_->GetIO());
    if (!link) return;
    bool input = false;
    bool battery = false;
    const int code = live_.Tick([&] { return link->GetStatus(input, battery); },
                                [&] { OnStatus(input, battery); });
    if (code == kDeviceOk) return;
    timer_.stop();
    CurrentDeviceUi().ShowLoggerError(code);
    done(QDialog::Rejected);
}

bool CTimeStampLaunchDlg::CheckDelayedStart(const LaunchDateTime& date, const LaunchDateTime& time,
                                            QWidget* datePicker) {
    // Compared as the pickers show them: wall-clock values, 97 calendar days apart.
    const QDateTime now = ToPicker(LaunchDateTime::FromTime(Now()));
    const QDateTime latest = now.addDays(kLatestStartDays);
    const QDateTime chosen =
        ToPicker({date.year, date.month, date.day, time.hour, time.minute, time.second});
    if (chosen.isValid() && chosen >= now && chosen <= latest) return true;
    const std::tm from = ToTm(now);
    const std::tm to = ToTm(latest);
    QString text = QString::fromLatin1(kInvalidDelay);
    for (const QString& part : {FormatDate(from), FormatTime(from), FormatDate(to), FormatTime(to)})
        text.replace(text.indexOf(QStringLiteral("%s")), 2, part);
    platform::CurrentUi().MessageBox(this, text, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    if (datePicker) datePicker->setFocus();
    return false;
}

void CTimeStampLaunchDlg::ConfirmAndClose() {
    if (services_.ConfirmLaunch(this)) CloseWithWaitCursor(*this, QDialog::Accepted);
}

void CTimeStampLaunchDlg::OnTriangle() {
    const QRect& target = m_Triangle && m_Triangle->m_State ? fullRect_ : compactRect_;
    resize(target.size());
}

void CTimeStampLaunchDlg::OnCancel() { CloseWithWaitCursor(*this, QDialog::Rejected); }

void CTimeStampLaunchDlg::OnHelp() { services_.ShowHelp(); }

void CTimeStampLaunchDlg::done(int result) {
    // Nothing talks to the logger once the dialog has ended.
    timer_.stop();
    QDialog::done(result);
}

}  // namespace pallix
