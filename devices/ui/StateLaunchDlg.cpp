/*
 * Adds to the shared time-stamp launch dialog a text for each state of a switch input and a live
 * line with the text of the present state. SetChoices puts the choices in the members,
 * OnInitDialog shows them in the widgets, UpdateData(true) reads the widgets back and GetChoices
 * copies the members out. The shared fields take the same path through the base class's helpers.
 */
#include "devices/ui/StateLaunchDlg.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "datamodel/TimeStampStateFile.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

namespace {

// Bitmaps 5002 and 5003: a switch standing open, and closed.
QPixmap SwitchPicture(bool closed) {
    QPixmap picture(24, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(QPointF(0, 11), QPointF(5, 11));
    painter.drawLine(QPointF(19, 11), QPointF(24, 11));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(6, 11), 1.5, 1.5);
    painter.drawEllipse(QPointF(18, 11), 1.5, 1.5);
    painter.setPen(QPen(closed ? QColor(0, 128, 0) : QColor(192, 0, 0), 2));
    // The contacts sit at x 6 and 18, both at y 11. The closed lever runs to (18, 10) and meets
    // the right one; the open lever ends at (17, 3), 8 pixels higher, since y grows downward.
    painter.drawLine(QPointF(6, 11), closed ? QPointF(18, 10) : QPointF(17, 3));
    return picture;
}

QLabel* SwitchLabel(bool closed, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SwitchPicture(closed));
    return label;
}

}  // namespace

CStateLaunchDlg::CStateLaunchDlg(CLogger* device, TimeStampStateFile* image, QWidget* parent,
                                 DeviceDlgServices services)
    : CTimeStampLaunchDlg(device, image, parent, std::move(services),
                          {kIdModelName, kIdSerialNumber, kIdDateTime, kIdDeployment}) {
    grid_->addWidget(new QLabel(QStringLiteral("Current State:"), this), 2, 2);
    currentState_ = Named(new QLabel(this), kIdCurrentState);
    grid_->addWidget(currentState_, 2, 3);
    BuildDescriptionRow(kIdDescription);

    // The closed state first, each beside the picture of its switch.
    auto stateRow = [&](int row, bool closed, const QString& text, QLineEdit*& edit, int id) {
        auto* label = new QLabel(text, this);
        auto* named = new QHBoxLayout;
        named->addWidget(SwitchLabel(closed, this));
        named->addWidget(label);
        named->addStretch(1);
        grid_->addLayout(named, row, 0);
        // edit is a reference to the member pointer, so this sets closeText_ or openText_ itself,
        // which UpdateData and OnStatus use later.
        edit = MakeTextEdit(id, kMaxStateText);
        label->setBuddy(edit);
        grid_->addWidget(edit, row, 1, 1, 2);
    };
    stateRow(4, true, QStringLiteral("&Close Text (1):"), closeText_, kIdCloseText);
    stateRow(5, false, QStringLiteral("&Open Text (0):"), openText_, kIdOpenText);

    BuildAdvancedRow(6, kIdTriangle, kIdBattery, kIdCompactMark);

    QGroupBox* group = MakeStartOptions(
        {kIdOptionsGroup, kIdWrap, kIdStealth, kIdDelayedStart, kIdStartDate, kIdStartTime},
        QStringLiteral("Stealth &Mode"));
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(wrap_);
    inGroup->addWidget(stealth_);
    auto* delayed = new QHBoxLayout;
    delayed->addWidget(delayedStart_);
    delayed->addWidget(startDate_);
    delayed->addWidget(startTime_);
    delayed->addStretch(1);
    inGroup->addLayout(delayed);
    grid_->addWidget(group, 8, 0, 1, 4);

    AddButtons();
}

CStateLaunchDlg::~CStateLaunchDlg() = default;

// Only the members change here, so call it before OnInitDialog, which shows them.
void CStateLaunchDlg::SetChoices(const CState::CStateLaunchChoices& choices) {
    SetSharedChoices(choices);
    m_CloseText = choices.closeText;
    m_OpenText = choices.openText;
}

void CStateLaunchDlg::GetChoices(CState::CStateLaunchChoices& choices) const {
    GetSharedChoices(choices);
    choices.closeText = m_CloseText;
    choices.openText = m_OpenText;
}

bool CStateLaunchDlg::OnInitDialog() {
    // The fields are filled first because OnStatus reads the two text fields: they must hold the
    // caller's texts before StartLive.
    UpdateData(false);
    StoreRects();
    OnDelayedStart();
    StartLive();
    return true;
}

bool CStateLaunchDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        ShowSharedData();
        closeText_->setText(platform::FromWindows1252(m_CloseText));
        openText_->setText(platform::FromWindows1252(m_OpenText));
        return true;
    }
    // In the order of the exchange: the first text refused stops it.
    if (!TakeDescription()) return false;
    TakeStartOptions();
    // Nothing taken earlier is rolled back: if the open text is refused, m_CloseText is already
    // new while m_OpenText is still old and the start pickers are unread. Use the members only
    // after a true result.
    if (!CheckLength(this, closeText_, kMaxStateText)) return false;
    m_CloseText = platform::ToWindows1252(closeText_->text());
    if (!CheckLength(this, openText_, kMaxStateText)) return false;
    m_OpenText = platform::ToWindows1252(openText_->text());
    TakeStartPickers();
    return true;
}

// A true input is the closed state, the (1) of the labels. The text comes from the edit fields and
// not the members, so with "Shut" just typed as the close text, the next true input shows "Shut"
// without waiting for OK.
void CStateLaunchDlg::OnStatus(bool input, bool battery) {
    currentState_->setText(input ? closeText_->text() : openText_->text());
    battery_->setText(QString::fromLatin1(battery ? kGood : kBad));
}

}  // namespace pallix
