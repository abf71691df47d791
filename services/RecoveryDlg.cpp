/*
 * Builds a recovery dialog from a set of texts and ids, so that a derived class supplies only
 * wording and numbers. The result of running it is the id of the create or browse button, or
 * QDialog::Rejected for the last button. The labels start blank: ExchangeTexts has to fill them
 * before the dialog is shown.
 */
#include "services/RecoveryDlg.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pallix {

// Without a parent the active window takes that place, so the dialog still opens over the window
// in use.
CRecoveryDlg::CRecoveryDlg(QWidget* parent, const RecoveryDlgTexts& texts)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(texts.icon).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    top->addWidget(new QLabel(texts.heading, this), 1);
    layout->addLayout(top);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ERROR:"), this), 0, 0, Qt::AlignTop);
    error_ = new QLabel(this);
    // The control ids live on as object names, by which the labels and buttons can be found with
    // findChild.
    error_->setObjectName(QString::number(texts.errorId));
    grid->addWidget(error_, 0, 1);
    path_ = new QLabel(this);
    path_->setObjectName(QString::number(texts.pathId));
    path_->setWordWrap(true);
    // Room for two lines is kept even for a short path, as long ones wrap.
    path_->setMinimumHeight(2 * fontMetrics().lineSpacing());
    path_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(path_, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    layout->addWidget(new QLabel(QStringLiteral("What would you like to do?"), this));
    const std::pair<QString, int> choices[] = {{texts.createText, texts.createId},
                                               {texts.browseText, texts.browseId},
                                               {texts.cancelText, texts.cancelId}};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(choices[i].first, this);
        button->setObjectName(QString::number(choices[i].second));
        layout->addWidget(button);
        buttons_[i] = button;
        // Only create and browse end the dialog with their own id, which must differ from 0, the
        // value of Rejected. The id is captured by value because choices is gone once the
        // constructor returns.
        if (i < 2)
            connect(button, &QPushButton::clicked, this,
                    [this, id = choices[i].second] { done(id); });
    }
    cancel_ = buttons_[2];
    // Enter picks the choice that changes nothing.
    cancel_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(texts.minimumWidth);
}

void CRecoveryDlg::ExchangeTexts(bool saveAndValidate, QString& error, QString& path) {
    if (saveAndValidate) {
        error = error_->text();
        path = path_->text();
    } else {
        error_->setText(error);
        path_->setText(path);
    }
}

}  // namespace pallix
