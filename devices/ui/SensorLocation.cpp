/*
 * Runs a modal form with one editable text and eight read-only fields, and carries values between
 * the public members and the widgets. DoModal copies the members into the fields before the dialog
 * runs. OK goes through UpdateData(true), which stores the location and channel and lets the
 * dialog close only if both pass their checks. Cancel goes straight to reject and Clear touches
 * only the edit field, so neither changes a member.
 */
#include "devices/ui/SensorLocation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

CSensorLocation::CSensorLocation(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sensor Location"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* top = new QHBoxLayout(this);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    top->addLayout(grid, 1);

    auto* locationLabel = new QLabel(QStringLiteral("&Location:"), this);
    location_ = Named(new QLineEdit(this), kIdLocation);
    location_->setValidator(new MaxLengthValidator(kMaxLocation, location_));
    // Wide enough for 30 letters n in the field's own font.
    location_->setMinimumWidth(
        location_->fontMetrics().horizontalAdvance(QString(kMaxLocation, QLatin1Char('n'))));
    locationLabel->setBuddy(location_);
    grid->addWidget(locationLabel, 0, 0);
    grid->addWidget(location_, 0, 1, 1, 3);

    // What the sensor says of itself: shown, not edited.
    auto field = [this, grid](int row, int column, const char* label, int id) {
        // Each call fills two grid columns, the label's and the next, so starting at column 0 or 2
        // gives two pairs per row; the location's edit spans columns 1 to 3 to line up with them.
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, column);
        auto* edit = Named(new QLineEdit(this), id);
        edit->setReadOnly(true);
        grid->addWidget(edit, row, column + 1);
        return edit;
    };
    serialNumber_ = field(1, 0, "Serial #:", kIdSerialNumber);
    channel_ = field(1, 2, "Channel:", kIdChannel);
    name_ = field(2, 0, "Sensor:", kIdName);
    part_ = field(2, 2, "Part #:", kIdPart);
    property_ = field(3, 0, "Property:", kIdProperty);
    unit_ = field(3, 2, "Unit:", kIdUnit);
    resolution_ = field(4, 0, "Resolution (bits):", kIdResolution);
    range_ = field(4, 2, "Range:", kIdRange);

    auto* buttons = new QVBoxLayout;
    const struct {
        const char* text;
        int id;
        void (CSensorLocation::*action)();
    } entries[] = {{"OK", kIdOk, &CSensorLocation::OnOK},
                   {"Cancel", kIdCancel, &CSensorLocation::reject},
                   {"&Clear", kIdClear, &CSensorLocation::OnClear}};
    for (const auto& entry : entries) {
        auto* button = Named(new QPushButton(QString::fromLatin1(entry.text), this), entry.id);
        // Enter in the location field presses OK.
        button->setDefault(entry.id == kIdOk);
        connect(button, &QPushButton::clicked, this, entry.action);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    top->addLayout(buttons);
}

CSensorLocation::~CSensorLocation() = default;

int CSensorLocation::DoModal() {
    // The text must be in place before selectAll, so that typing replaces the whole old location.
    UpdateData(false);
    location_->setFocus();
    location_->selectAll();
    return platform::CurrentUi().ExecDialog(*this);
}

bool CSensorLocation::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        location_->setText(platform::FromWindows1252(m_Location));
        serialNumber_->setText(QString::number(m_SerialNumber));
        channel_->setText(QString::number(m_Channel));
        part_->setText(platform::FromWindows1252(m_Part));
        name_->setText(platform::FromWindows1252(m_Name));
        property_->setText(platform::FromWindows1252(m_Property));
        unit_->setText(platform::FromWindows1252(m_Unit));
        resolution_->setText(QString::number(m_Resolution));
        range_->setText(platform::FromWindows1252(m_Range));
        return true;
    }
    // Both checks come before either member is written, so a refusal leaves the data as it was.
    // The channel is checked although its field is read only, so the caller has to supply one
    // within kMaxChannel for OK to succeed.
    if (!CheckLength(this, location_, kMaxLocation)) return false;
    unsigned channel = 0;
    if (!ReadUnsignedInRange(this, channel_, 0, kMaxChannel, channel)) return false;
    m_Location = platform::ToWindows1252(location_->text());
    m_Channel = channel;
    return true;
}

void CSensorLocation::OnOK() {
    if (UpdateData(true)) done(QDialog::Accepted);
}

void CSensorLocation::OnClear() { location_->clear(); }

}  // namespace pallix
