/*
 * Builds the top part of a launch dialog inside a grid of four columns that the caller passes in.
 * The one function makes each control, names those that have an id, places them row by row and
 * returns plain pointers to them. The dialog is the controls' Qt parent and deletes them, so the
 * returned struct owns nothing and must not be used after the dialog is gone.
 */
#include "devices/ui/StdLaunchHead.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "devices/ui/TriangleCtrl.h"
#include "services/DialogControls.h"

namespace pallix {

StdLaunchHead BuildStdLaunchHead(QDialog& dialog, QGridLayout& grid, const StdLaunchHeadIds& ids,
                                 int maxDescription) {
    StdLaunchHead head{};
    head.modelName =
        Named(new QLabel(QStringLiteral("Distributor String"), &dialog), ids.modelName);
    // The label hands out its font read-only, so a copy is made bold and set back.
    QFont bold = head.modelName->font();
    bold.setBold(true);
    head.modelName->setFont(bold);
    grid.addWidget(head.modelName, 0, 0, 1, 4);

    grid.addWidget(new QLabel(QStringLiteral("S/N:"), &dialog), 1, 0);
    head.serialNumber = Named(new QLineEdit(&dialog), ids.serialNumber);
    head.serialNumber->setReadOnly(true);
    head.serialNumber->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), head.serialNumber));
    grid.addWidget(head.serialNumber, 1, 1);
    grid.addWidget(new QLabel(QStringLiteral("Date:"), &dialog), 1, 2);
    head.dateTime = Named(new QLabel(QStringLiteral("00/00/00  00:00 AM"), &dialog), ids.dateTime);
    // Room for a four-digit year and seconds, which is wider than the placeholder text, so a
    // longer clock text does not push the columns about.
    head.dateTime->setMinimumWidth(
        head.dateTime->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000  00:00:00 AM")));
    grid.addWidget(head.dateTime, 1, 3);

    grid.addWidget(new QLabel(QStringLiteral("Reading:"), &dialog), 2, 0);
    head.reading = Named(new QLineEdit(&dialog), ids.reading);
    head.reading->setReadOnly(true);
    grid.addWidget(head.reading, 2, 1);

    auto* descriptionLabel = new QLabel(QStringLiteral("&Description:"), &dialog);
    grid.addWidget(descriptionLabel, 3, 0);
    head.description = Named(new QLineEdit(&dialog), ids.description);
    head.description->setValidator(new MaxLengthValidator(maxDescription, head.description));
    // A limit of 40, for example, reserves the width of 40 letters n.
    head.description->setMinimumWidth(head.description->fontMetrics().horizontalAdvance(
        QString(maxDescription, QLatin1Char('n'))));
    descriptionLabel->setBuddy(head.description);
    grid.addWidget(head.description, 3, 1, 1, 3);

    // Label in column 0, box across columns 1 to 3. The buddy link makes the label's Alt key move
    // the focus to the box, so each label needs its own letter after the ampersand.
    const auto combo = [&](const char* text, int id, int row) {
        auto* label = new QLabel(QString::fromLatin1(text), &dialog);
        grid.addWidget(label, row, 0);
        auto* box = Named(new QComboBox(&dialog), id);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        label->setBuddy(box);
        grid.addWidget(box, row, 1, 1, 3);
        return box;
    };
    head.interval = combo("&Interval (Duration):", ids.interval, 4);
    head.unit = combo("&Measurement Unit:", ids.unit, 5);

    auto* optionsLabel = new QLabel(QStringLiteral("&Advanced Options"), &dialog);
    head.triangle = Named(new CTriangleCtrl(&dialog), ids.triangle);
    optionsLabel->setBuddy(head.triangle);
    // These models have no options to fold away: the dialog always shows at full size.
    head.triangle->setEnabled(false);
    head.triangle->setVisible(false);
    // Made without a parent: addLayout below hands it to the grid, which then owns it.
    auto* options = new QHBoxLayout;
    options->addWidget(optionsLabel);
    options->addWidget(head.triangle);
    options->addStretch(1);
    grid.addLayout(options, 6, 0, 1, 4);
    return head;
}

}  // namespace pallix
