#include "shell/LogFindDlg.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pallix {

CLogFindDlg::CLogFindDlg(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    setWindowTitle(QStringLiteral("Readout Log"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    top->addWidget(
        new QLabel(QStringLiteral("There was an error initializing the readout log!"), this), 1);
    layout->addLayout(top);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ERROR:"), this), 0, 0, Qt::AlignTop);
    auto* error = new QLabel(this);
    error->setObjectName(QString::number(kIdError));
    error->setWordWrap(true);
    grid->addWidget(error, 0, 1);
    auto* path = new QLabel(this);
    path->setObjectName(QString::number(kIdPath));
    path->setWordWrap(true);
    path->setMinimumHeight(2 * fontMetrics().lineSpacing());
    path->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(path, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    layout->addWidget(new QLabel(QStringLiteral("What would you like to do?"), this));
    auto* create = new QPushButton(QStringLiteral("Create New Readout Log"), this);
    create->setObjectName(QString::number(kIdCreateNew));
    auto* browse = new QPushButton(QStringLiteral("Browse for Readout Log"), this);
    browse->setObjectName(QString::number(kIdBrowse));
    quit_ = new QPushButton(QStringLiteral("Quit Application"), this);
    quit_->setObjectName(QString::number(kIdQuit));
    quit_->setDefault(true);
    for (QPushButton* button : {create, browse, quit_}) {
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    quit_->setAutoDefault(true);
    connect(create, &QPushButton::clicked, this, [this] { done(kIdCreateNew); });
    connect(browse, &QPushButton::clicked, this, [this] { done(kIdBrowse); });
    connect(quit_, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420);
}

void CLogFindDlg::UpdateData(bool saveAndValidate) {
    auto* error = findChild<QLabel*>(QString::number(kIdError));
    auto* path = findChild<QLabel*>(QString::number(kIdPath));
    if (saveAndValidate) {
        m_Error = error->text();
        m_Path = path->text();
    } else {
        error->setText(m_Error);
        path->setText(m_Path);
    }
}

void CLogFindDlg::OnInitDialog() {
    UpdateData(false);
    quit_->setFocus(Qt::OtherFocusReason);
}

void CLogFindDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog may come up before any main window does; it must not hide behind others.
    quit_->setFocus(Qt::OtherFocusReason);
    raise();
    activateWindow();
}

}  // namespace pallix
