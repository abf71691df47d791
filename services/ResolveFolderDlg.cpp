#include "services/ResolveFolderDlg.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pallix {

CResolveFolderDlg::CResolveFolderDlg(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    setWindowTitle(QStringLiteral("Resolve Folder"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    top->addWidget(new QLabel(QStringLiteral("There was an error accessing the folder!"), this), 1);
    layout->addLayout(top);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ERROR:"), this), 0, 0, Qt::AlignTop);
    auto* message = new QLabel(this);
    message->setObjectName(QStringLiteral("2157"));
    grid->addWidget(message, 0, 1);
    auto* folder = new QLabel(this);
    folder->setObjectName(QStringLiteral("2158"));
    folder->setWordWrap(true);
    folder->setMinimumHeight(2 * fontMetrics().lineSpacing());
    folder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(folder, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    layout->addWidget(new QLabel(QStringLiteral("What would you like to do?"), this));
    auto* create = new QPushButton(QStringLiteral("Create The Folder"), this);
    create->setObjectName(QString::number(kIdCreate));
    auto* browse = new QPushButton(QStringLiteral("Browse For A Folder"), this);
    browse->setObjectName(QString::number(kIdBrowse));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setDefault(true);
    for (QPushButton* button : {create, browse, cancel}) layout->addWidget(button);
    connect(create, &QPushButton::clicked, this, [this] { done(kIdCreate); });
    connect(browse, &QPushButton::clicked, this, [this] { done(kIdBrowse); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(480);
}

void CResolveFolderDlg::UpdateData(bool saveAndValidate) {
    auto* message = findChild<QLabel*>(QStringLiteral("2157"));
    auto* folder = findChild<QLabel*>(QStringLiteral("2158"));
    if (saveAndValidate) {
        m_Message = message->text();
        m_Folder = folder->text();
    } else {
        message->setText(m_Message);
        folder->setText(m_Folder);
    }
}

}  // namespace pallix
