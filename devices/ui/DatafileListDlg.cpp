/*
 * Builds a modeless list window for files read from a device and passes the chosen ones to a hook.
 * A derived dialog supplies the texts, calls AddRow for each file, and later turns a row back into
 * its file through GetRowDatafile. Double-click and context menu both end in OpenSelectedFiles,
 * which pairs each file with ProposedName before calling the hook. Create gives the window its
 * owner, which becomes active again when the window hides.
 */
#include "devices/ui/DatafileListDlg.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <vector>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/LoggerFile.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/ListBoxCtrl.h"

namespace pallix {

namespace {

// "%m/%d/%y %H:%M:%S" of sample i, then its half second: ".5" or ".0".
QString SampleTimeText(const LoggerFile& image, std::uint32_t i) {
    platform::CalTime t = 0;
    std::uint8_t half = 0;
    image.GetSampleTime(i, t, half);
    std::tm local{};
    // A time that cannot be converted gives an empty cell instead of a wrong date.
    if (!platform::ToLocal(t, local)) return {};
    char text[64];
    if (std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local) == 0) return {};
    return QString::fromLatin1(text) + (half ? QStringLiteral(".5") : QStringLiteral(".0"));
}

}  // namespace

// Only the pointer to openFailure is kept, so that text must outlive the dialog; the title, hint
// and column texts are copied into Qt strings here.
CDatafileListDlg::CDatafileListDlg(const Texts& texts, QWidget* parent)
    : QDialog(parent), openFailure_(texts.openFailure) {
    setWindowTitle(QString::fromLatin1(texts.title));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);

    column_ = new QVBoxLayout(this);
    list_ = new CListBoxCtrl(this);
    list_->setObjectName(QString::number(texts.listId));
    list_->SetSmallImage(style()->standardIcon(QStyle::SP_FileIcon));
    list_->header()->setSectionsClickable(false);
    const struct {
        const char* title;
        int width;
        const char* widest;
    } columns[] = {{texts.firstColumn, 70, texts.firstColumnWidest},
                   {"Start Time", 110, "00/00/00 00:00:00.0"},
                   {"End Time", 110, "00/00/00 00:00:00.0"},
                   {"Points", 48, "000000"},
                   {"Description", 400, ""}};
    // The widths suit the logger software's small system font; a larger font widens a
    // column so that its times are not cut short.
    const QFontMetrics metrics(list_->font());
    const int padding = CListBoxCtrl::kImageWidth + 8;
    for (int i = 0; i < 5; ++i) {
        // The larger of the fixed width and the measured text wins. Description has an empty
        // sample, so its 400 pixels normally stand.
        const int needed =
            metrics.horizontalAdvance(QString::fromLatin1(columns[i].widest)) + padding;
        list_->InsertColumn(i, QString::fromLatin1(columns[i].title),
                            std::max(columns[i].width, needed));
    }
    // Without this policy Qt does not emit customContextMenuRequested, and the connection to
    // ShowContextMenu below would never fire.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    column_->addWidget(list_, 1);

    auto* hint = new QLabel(QString::fromLatin1(texts.hint), this);
    hint->setWordWrap(true);
    column_->addWidget(hint);

    openAction_ = new QAction(QStringLiteral("&Open Selected Files"), this);
    openAction_->setData(texts.openId);
    connect(openAction_, &QAction::triggered, this, &CDatafileListDlg::OpenSelectedFiles);
    // The slot drops the signal's item and column, so a double-click opens the whole selection.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &CDatafileListDlg::OpenSelectedFiles);
    connect(list_, &QWidget::customContextMenuRequested, this, &CDatafileListDlg::ShowContextMenu);

    resize(640, 320);
}

bool CDatafileListDlg::Create(QWidget* parent) {
    // The flags are passed again because setParent with a parent alone would turn the window into
    // a child widget embedded in it.
    setParent(parent, windowFlags() | Qt::Dialog);
    // At 640 by 320 the window's own centre is (319, 159), so an owner centred at (1000, 500) puts
    // its corner at (681, 341).
    if (parent) move(parent->frameGeometry().center() - rect().center());
    created_ = true;
    return true;
}

int CDatafileListDlg::AddRow(const QString& first, LoggerFile& image, std::uintptr_t data) {
    const int row = list_->InsertItem(list_->GetItemCount(), first);
    const std::uint32_t count = image.GetSampleCount();
    list_->SetItemText(row, kColStartTime, SampleTimeText(image, 0));
    // The count is unsigned, so count - 1 on an empty file would wrap round to the largest index;
    // sample 0 is asked for instead.
    list_->SetItemText(row, kColEndTime, SampleTimeText(image, count > 0 ? count - 1 : 0));
    list_->SetItemText(row, kColPoints, QString::number(count));
    list_->SetItemText(row, kColDescription, platform::FromWindows1252(image.GetDescription()));
    list_->SetItemData(row, data);
    return row;
}

// A description wins; otherwise the name is made from the serial number and the current local
// time, and 14:07:09 becomes "14_07_09". The underscores matter because Windows allows neither
// slashes nor colons in file names. Without an image the name is empty.
QString CDatafileListDlg::ProposedName(CLoggerDatafile& datafile) const {
    LoggerFile* image = datafile.GetLoggerFile();
    if (!image) return {};
    const std::string description = image->GetDescription();
    if (!description.empty()) return platform::FromWindows1252(description);
    // Starts empty so that a failed time conversion leaves the name ending after "SaveDate " and
    // not in stray bytes.
    char when[64] = "";
    std::tm local{};
    if (platform::ToLocal(Now(), local))
        std::strftime(when, sizeof when, "%m_%d_%y %H_%M_%S", &local);
    char name[128];
    std::snprintf(name, sizeof name, "DeviceNum %lu  -  SaveDate %s",
                  static_cast<unsigned long>(image->GetSerialNumber()), when);
    return QString::fromLatin1(name);
}

void CDatafileListDlg::OpenSelectedFiles() {
    if (!open_) return;
    // The rows to open are taken first: opening shows other windows, which may change
    // the selection.
    std::vector<CLoggerDatafile*> chosen;
    for (int row = 0; row < list_->GetItemCount(); ++row)
        if (list_->IsItemSelected(row))
            if (CLoggerDatafile* datafile = GetRowDatafile(row)) chosen.push_back(datafile);
    // The pointers are used after other windows have run, so the files must stay alive until the
    // loop ends.
    for (CLoggerDatafile* datafile : chosen) {
        try {
            open_(*datafile, ProposedName(*datafile));
        } catch (const std::exception&) {
            platform::CurrentUi().MessageBox(
                this, QString::fromLatin1(openFailure_), QGuiApplication::applicationDisplayName(),
                platform::MessageButtons::Ok, platform::MessageIcon::None);
            // With three files chosen and the second failing, the first stays opened and the third
            // is not tried.
            break;
        }
    }
}

void CDatafileListDlg::ShowContextMenu(const QPoint& at) {
    QMenu menu(this);
    // The menu does not take ownership of the action, which therefore survives this local menu and
    // can be used again.
    menu.addAction(openAction_);
    // The position arrives in the viewport's coordinates, below the header, so it is mapped from
    // the viewport and not from the list.
    menu.exec(list_->viewport()->mapToGlobal(at));
}

void CDatafileListDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
    list_->setFocus();
}

void CDatafileListDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (QWidget* owner = parentWidget()) owner->activateWindow();
}

}  // namespace pallix
