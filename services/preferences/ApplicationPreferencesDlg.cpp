/*
 * Builds the application settings dialog in code and moves values between its controls and the
 * record. Controls are tagged with a number through Named and fetched again by that number through
 * Control, so the numbers in the constructor, DoDataExchange and the handlers must agree.
 * DoDataExchange serves both directions, and UpdateData(false) fills the controls from the record.
 * The date/time samples and the orientation picture are not part of that exchange and are redrawn
 * by ShowSamples and ShowOrientation. The buttons for the nested settings open those records' own
 * editors.
 */
#include "services/preferences/ApplicationPreferencesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/UiServices.h"
#include "services/FileOpenSaveDlg.h"
#include "services/preferences/DateTimePreferencesDlg.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

namespace {

using App = CApplicationPreferences;

// The orientation pictures: a page with a few lines of text, upright or on its side.
QPixmap PagePicture(bool portrait) {
    // Either page is centred in the 44 by 44 picture with room left for its shadow. The upright
    // sheet starts at (7, 2) and ends at (36, 41), so the shadow, shifted by 2, ends at (38, 43),
    // still inside the last pixel row.
    const QSize page = portrait ? QSize(30, 40) : QSize(40, 30);
    QPixmap picture(44, 44);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect sheet(QPoint((44 - page.width()) / 2, (44 - page.height()) / 2), page);
    painter.fillRect(sheet.translated(2, 2), QColor(128, 128, 128));
    painter.fillRect(sheet, Qt::white);
    painter.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so the rectangle is shrunk by one to keep the frame on the sheet.
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    painter.setPen(QColor(0, 0, 160));
    // Text lines every 4 pixels, clear of the frame: the upright page gets eight, at y 7 to 35,
    // the one on its side five, at y 12 to 28.
    for (int y = sheet.top() + 5; y < sheet.bottom() - 4; y += 4)
        painter.drawLine(sheet.left() + 4, y, sheet.right() - 4, y);
    return picture;
}

}  // namespace

CApplicationPreferencesDlg::CApplicationPreferencesDlg(CApplicationPreferences* record,
                                                       QWidget* parent)
    : CPreferencesDialog(parent), record_(record) {
    ports_.InitHashTable(16);
    wagonetPorts_.InitHashTable(16);
    QStringList portNames;
    for (int i = 0; i < 16; ++i) {
        // Combo rows count from 0 and ports from 1, so row 0 stands for COM1 and row 15 for COM16.
        // The names are appended in the same loop, which keeps text and value in step.
        ports_.SetAt(i, static_cast<App::ComPort>(i + 1));
        wagonetPorts_.SetAt(i, static_cast<App::ComPort>(i + 1));
        portNames << QStringLiteral("COM%1").arg(i + 1);
    }
    // Here row and enumerator are equal, so the texts added to the combo boxes below must follow
    // the order of the enums: row 6 is kSpeed57600 and must read 57600.
    for (int i = 0; i < 8; ++i) speeds_.SetAt(i, static_cast<App::WgonSpeed>(i));
    for (int i = 0; i < 4; ++i) languages_.SetAt(i, static_cast<App::Language>(i));

    setWindowTitle(QStringLiteral("Application Preferences"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* ports = new QGroupBox(QStringLiteral("Ports"), this);
    auto* form = new QFormLayout(ports);
    auto* loggerPort = Named(new QComboBox(ports), 11061);
    loggerPort->addItems(portNames);
    auto* wagonetPort = Named(new QComboBox(ports), 11062);
    wagonetPort->addItems(portNames);
    auto* speed = Named(new QComboBox(ports), 11067);
    speed->addItems({QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
                     QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                     QStringLiteral("57600"), QStringLiteral("115200")});
    auto* language = Named(new QComboBox(ports), 11064);
    language->addItems({QStringLiteral("English"), QStringLiteral("Spanish"),
                        QStringLiteral("French"), QStringLiteral("German")});
    form->addRow(QStringLiteral("Logger &Serial Port:"), loggerPort);
    form->addRow(QStringLiteral("&Wagonet Serial Port:"), wagonetPort);
    auto* speedLabel = new QLabel(QStringLiteral("&Wagonet COM Speed:"), ports);
    auto* languageLabel = new QLabel(QStringLiteral("Lan&guage:"), ports);
    // Not offered: kept out of the layout, hidden, yet exchanged with the record.
    for (QWidget* hidden : {static_cast<QWidget*>(speed), static_cast<QWidget*>(speedLabel),
                            static_cast<QWidget*>(language), static_cast<QWidget*>(languageLabel)})
        hidden->hide();
    language->setEnabled(false);
    top->addWidget(ports, 1);

    auto* orientation = new QGroupBox(QStringLiteral("Print Orientation"), this);
    auto* orientationLayout = new QHBoxLayout(orientation);
    auto* radios = new QVBoxLayout;
    auto* portrait = Named(new QRadioButton(QStringLiteral("&Portrait"), orientation), 13001);
    auto* landscape = Named(new QRadioButton(QStringLiteral("&Landscape"), orientation), 13000);
    radios->addWidget(portrait);
    radios->addWidget(landscape);
    orientationLayout->addLayout(radios);
    orientationLayout->addWidget(Named(new QLabel(orientation), 13002));
    top->addWidget(orientation);
    // The clicked signal comes from the user's clicks and not from setChecked, so code that sets
    // the radio buttons through UpdateData must call ShowOrientation itself.
    connect(portrait, &QRadioButton::clicked, this, &CApplicationPreferencesDlg::ShowOrientation);
    connect(landscape, &QRadioButton::clicked, this, &CApplicationPreferencesDlg::ShowOrientation);

    layout->addWidget(Named(
        new QCheckBox(
            QStringLiteral("Use Wagonet Datafile Display Dialog for data offloaded from Wagonet"),
            this),
        2028));

    auto* logRow = new QHBoxLayout;
    auto* logLabel = new QLabel(QStringLiteral("&Readout Log File:"), this);
    auto* logEdit = Named(new QLineEdit(this), 10188);
    // This row is a plain box layout, so the label's shortcut needs its buddy set by hand;
    // QFormLayout::addRow does that for the port rows above.
    logLabel->setBuddy(logEdit);
    auto* browse = Named(new QPushButton(QStringLiteral("..."), this), 13010);
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    logRow->addWidget(logLabel);
    logRow->addWidget(logEdit, 1);
    logRow->addWidget(browse);
    layout->addLayout(logRow);
    connect(browse, &QPushButton::clicked, this, &CApplicationPreferencesDlg::OnBrowseLogfile);

    auto* dateTime = new QGroupBox(QStringLiteral("Date/Time Format"), this);
    auto* dateTimeLayout = new QHBoxLayout(dateTime);
    auto* samples = new QVBoxLayout;
    samples->addWidget(Named(new QLabel(dateTime), 11065));
    samples->addWidget(Named(new QLabel(dateTime), 11066));
    dateTimeLayout->addLayout(samples, 1);
    auto* change = Named(new QPushButton(QStringLiteral("&Change"), dateTime), 11063);
    auto* decimal = Named(new QPushButton(QStringLiteral("&Decimal Settings"), dateTime), 11068);
    dateTimeLayout->addWidget(change);
    dateTimeLayout->addWidget(decimal);
    layout->addWidget(dateTime);
    connect(change, &QPushButton::clicked, this, &CApplicationPreferencesDlg::OnChangeDateTime);
    connect(decimal, &QPushButton::clicked, this, &CApplicationPreferencesDlg::OnDecimalSettings);

    auto* more = new QHBoxLayout;
    auto* confirmation = Named(new QPushButton(QStringLiteral("Con&firmation"), this), 11070);
    auto* exportButton = Named(new QPushButton(QStringLiteral("&Export"), this), 11073);
    auto* defaults =
        Named(new QPushButton(QStringLiteral("&Set All Preferences To Defaults"), this), 11074);
    more->addWidget(confirmation);
    more->addWidget(exportButton);
    more->addStretch(1);
    more->addWidget(defaults);
    layout->addLayout(more);
    connect(confirmation, &QPushButton::clicked, this, &CApplicationPreferencesDlg::OnConfirmation);
    connect(exportButton, &QPushButton::clicked, this, &CApplicationPreferencesDlg::OnExport);
    connect(defaults, &QPushButton::clicked, this, &CApplicationPreferencesDlg::OnSetDefaults);
    AddButtonRow(layout, true);

    // Must come after all controls exist, because the exchange looks each of them up.
    // ShowOrientation has to follow it, since it reads the radio button that the exchange has just
    // set.
    UpdateData(false);
    ShowSamples();
    ShowOrientation();
    timer_ = new QTimer(this);
    timer_->setObjectName(QString::number(kTimerId));
    // One tick a second keeps the samples showing the current time.
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &CApplicationPreferencesDlg::ShowSamples);
    timer_->start();
}

void CApplicationPreferencesDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Mapped(dx, Control<QComboBox>(11062), wagonetPorts_, record_->m_WagonetComPort);
    DDX_Mapped(dx, Control<QComboBox>(11061), ports_, record_->m_ComPort);
    DDX_Mapped(dx, Control<QComboBox>(11064), languages_, record_->m_Language);
    DDX_Mapped(dx, Control<QComboBox>(11067), speeds_, record_->m_WgonSpeed);
    // The order of the buttons ties each one to a value of m_PrintMode; swapping them would turn
    // the meaning of settings already stored.
    DDX_Radio(dx, {Control<QAbstractButton>(13001), Control<QAbstractButton>(13000)},
              record_->m_PrintMode);
    // Works on the same combo box and field as the mapped exchange above. The two agree because
    // languages_ maps each row to the equal number, such as row 2 to kFrench; a map that departed
    // from the row order would conflict with this line.
    DDX_CBIndex(dx, Control<QComboBox>(11064), record_->m_Language);
    DDX_Check(dx, Control<QCheckBox>(2028), record_->m_WGDisplayDialogMethod);
    DDX_Text(dx, Control<QLineEdit>(10188), record_->m_ReadoutLogfile);
}

// Asks the record for its formats on every call, so a changed format shows at the next tick at the
// latest.
void CApplicationPreferencesDlg::ShowSamples() {
    const CDateTimePreferences* formats = record_->GetDateTimePreferences();
    Control<QLabel>(11065)->setText(FormatNow(formats->GetDateFormat(false, 7)));
    Control<QLabel>(11066)->setText(FormatNow(formats->GetTimeFormat(false, 7, false, '0')));
}

// Reads the radio button and not the record, so the picture follows a click before the choice has
// been exchanged.
void CApplicationPreferencesDlg::ShowOrientation() {
    portrait_ = Control<QRadioButton>(13001)->isChecked();
    Control<QLabel>(13002)->setPixmap(PagePicture(portrait_));
}

// Refreshes the samples however the editor ended, without waiting for the next tick.
void CApplicationPreferencesDlg::OnChangeDateTime() {
    record_->GetDateTimePreferences()->Edit();
    ShowSamples();
}

void CApplicationPreferencesDlg::OnDecimalSettings() {
    record_->GetDateTimePreferences()->GetIntlPreferences().Edit();
}

// The confirmation record calls SaveAndNotify from its own Edit on OK, regardless of how this
// dialog ends later.
void CApplicationPreferencesDlg::OnConfirmation() { record_->m_Confirmation.Edit(); }

void CApplicationPreferencesDlg::OnExport() { record_->m_Export.Edit(); }

void CApplicationPreferencesDlg::OnSetDefaults() {
    const int answer = platform::CurrentUi().MessageBox(
        this, QString::fromUtf8(kStrResetQuestion), QString::fromUtf8(kAppCaption),
        platform::MessageButtons::YesNo, platform::MessageIcon::Question);
    // Any answer but Yes leaves both record and controls as they are.
    if (answer != platform::kIdYes) return;
    record_->ResetAll();
    // Reloads every exchanged control from the record, so entries not yet taken over are replaced.
    // The log file box returns to the record's path, which ResetAll does not change.
    UpdateData(false);
    ShowOrientation();
    ShowSamples();
}

void CApplicationPreferencesDlg::OnBrowseLogfile() {
    QString path;
    if (DoFileOpenSaveDialog(true, path, QStringLiteral("log"),
                             QStringLiteral("Readout Log Files (*.log)|*.log|"), false, false,
                             kFolderNone))
        Control<QLineEdit>(10188)->setText(path);
}

// QDialog's accept and reject both end here, so the timer stops whichever way the dialog is
// closed.
void CApplicationPreferencesDlg::done(int result) {
    timer_->stop();
    CPreferencesDialog::done(result);
}

}  // namespace pallix
