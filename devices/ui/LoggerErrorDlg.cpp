/*
 * Shows a device error code in a modal box with a critical icon, a selectable message and an OK
 * button. The constructor lays out the widgets once; ShowError stores the code, has OnInitDialog
 * turn it into title and text, and then blocks until the box is closed. One object can therefore
 * show several codes in turn.
 */
#include "devices/ui/LoggerErrorDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "devices/DeviceErrors.h"
#include "devices/ui/QtDeviceUi.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"

namespace pallix {

namespace {

constexpr int kMessageWidth = 340;

}  // namespace

CLoggerErrorDlg::CLoggerErrorDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Logger Error"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(16);

    auto* icon = new QLabel(this);
    // The size comes from the current style, so the icon matches the platform's own message boxes.
    const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(extent, extent));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(icon, 0, 0);

    message_ = new QLabel(this);
    message_->setObjectName(QString::number(kIdMessage));
    message_->setWordWrap(true);
    // With the width fixed, word wrap settles the height, and the fixed-size layout makes the
    // window grow downwards for a long text.
    message_->setFixedWidth(kMessageWidth);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets the user select the message with the mouse and copy it.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(message_, 0, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(kIdOk));
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CLoggerErrorDlg::OnInitDialog() {
    setWindowTitle(QString::fromStdString(FormatLoggerErrorTitle(code_)));
    message_->setText(platform::FromWindows1252(GetDeviceErrorText(code_)));
}

void CLoggerErrorDlg::ShowError(int code) {
    // The code must be stored before OnInitDialog runs, because the title and the message are both
    // derived from it.
    code_ = code;
    OnInitDialog();
    platform::CurrentUi().ExecDialog(*this);
}

}  // namespace pallix
