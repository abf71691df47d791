/*
 * Shows the readout log as a sortable list in a dock pane and keeps list, log file and setting in
 * step. log_ owns the records; each row stores only the address of its record, so a change that
 * moves or drops records has to mend the rows before they are used again. Create must run after
 * the constructor, since it does the first load and asks for a file when that fails. From then on,
 * switching to another file saves the old log first and takes the new path only once it has
 * loaded.
 */
#include "shell/LogDialogBar.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>
#include <vector>

#include "datamodel/LoggerDatafile.h"
#include "devices/ui/LoggerErrorDlg.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DontAskAgainDlg.h"
#include "services/FileDrop.h"
#include "services/FileOpenSaveDlg.h"
#include "services/ListBoxCtrl.h"
#include "services/OpenDocument.h"
#include "services/SharedFolders.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesEvents.h"
#include "shell/LogFindDlg.h"
#include "shell/WaitCursor.h"

namespace pallix {

namespace {

// One column of the list. The width is stored under widthValue, not under the title, so a heading
// can be reworded without losing the user's width.
struct ColumnInfo {
    const char* title;
    const char* widthValue;  // in the settings section "LogDialogBar"
    int defaultWidth;
};

// The position in this table is the column number, so the rows must stay in the order of the kCol
// constants that CellText and CompareRecords switch on.
constexpr ColumnInfo kColumns[CLogDialogBar::kColumnCount] = {
    {"Filename", "FilenameColWidth", 200},
    {"Model", "DeviceType", 90},
    {"S/N", "SNColWidth", 65},
    {"Deployment", "DeploymentColWidth", 70},
    {"Description", "DescriptionColWidth", 180},
    {"Start Date", "StartDateColWidth", 125},
    {"End Date", "EndDateColWidth", 125},
    {"Points", "PointsColWidth", 60},
    {"Ferrix S/N", "FerrixSNColWidth", 70},
    {"Save Date", "SaveDateColWidth", 125},
};

constexpr char kLogFilesFilter[] = "Readout Logfiles (*.log)|*.log|All Files (*.*)|*.*||";
// Clearing the log and deleting the selection share this key, so an answer CDontAskAgainDlg keeps
// for one holds for the other.
constexpr char kDeleteKey[] = "RLDBDeleteSelected";
constexpr char kOpenKey[] = "RLDBOpenSelected";
// A column width the settings do not hold.
constexpr int kNoWidth = -1;
// What a cell takes beside its text.
constexpr int kCellMargin = 6;
// A date of wide digits in most fonts, at the end of December 2000.
constexpr CalTime kWideDate = 978051538;
// A data file this close to the save date in the log counts as unchanged.
constexpr long long kUnchangedSeconds = 5;

void Tell(QWidget* parent, const QString& text) {
    platform::CurrentUi().MessageBox(parent, text, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

bool Confirm(const char* key, const char* description, const char* message) {
    CDontAskAgainDlg dialog(key, QString::fromLatin1(description), QString::fromLatin1(message),
                            CDontAskAgainDlg::kKindYes, 0, CDontAskAgainDlg::kIconExclamation);
    return dialog.DoModal() == CDontAskAgainDlg::kYes;
}

// Paths go to the file and log calls in the 8-bit encoding Qt uses for file names; ShownPath is
// the way back for display. The log file setting is written with toStdString() instead, as UTF-8,
// and must not be mixed up with these.
std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString ShownPath(const std::string& path) { return QFile::decodeName(path.c_str()); }

const CDateTimePreferences& DateTimePreferences() {
    static const CDateTimePreferences defaults;
    CApplicationPreferences* tree = GetApplicationPreferences();
    return tree ? *tree->GetDateTimePreferences() : defaults;
}

// The user's own year digits and clock, every date and time field, whole seconds.
std::string DisplayDateFormat() {
    return DateTimePreferences().GetDateTimeFormat(false, false, 7, 7, false, '0');
}

// Numbers show as signed 32-bit values.
QString Signed(std::uint32_t value) { return QString::number(static_cast<std::int32_t>(value)); }
QString OrNotAvailable(std::int32_t value) {
    return value == -1 ? QStringLiteral("N/A") : QString::number(value);
}

// dateFormat matters to the three date columns only; CompareRecords relies on that and passes an
// empty one for the text columns. A column number outside the table gives an empty text.
QString CellText(const CReadoutJotbook& record, int column, const std::string& dateFormat) {
    switch (column) {
        case CLogDialogBar::kColFilename:
            return ShownPath(record.GetPath());
        case CLogDialogBar::kColModel:
            return platform::FromWindows1252(record.GetModel());
        case CLogDialogBar::kColSerial:
            return Signed(record.GetSerial());
        case CLogDialogBar::kColDeployment:
            return OrNotAvailable(record.GetDeployment());
        case CLogDialogBar::kColDescription:
            return platform::FromWindows1252(record.GetDescription());
        case CLogDialogBar::kColStartDate:
            return QString::fromStdString(record.GetStart().Format(dateFormat));
        case CLogDialogBar::kColEndDate:
            return QString::fromStdString(record.GetEnd().Format(dateFormat));
        case CLogDialogBar::kColPoints:
            return Signed(record.GetPoints());
        case CLogDialogBar::kColFerrixSerial:
            return OrNotAvailable(record.GetTransferSerial());
        case CLogDialogBar::kColSaveDate:
            return QString::fromStdString(record.GetSaveDate().Format(dateFormat));
        default:
            return {};
    }
}

// NaN has to be caught here: it is neither less nor greater than a number, so CompareDates would
// call it equal to each date and the sort order would contradict itself.
bool IsUsable(const OleDateTime& date) {
    return date.status == OleDateTime::kValid && !std::isnan(date.days);
}

// Dates that mean nothing come first, so that the order is one order whatever the rows.
int CompareDates(const OleDateTime& a, const OleDateTime& b) {
    const bool usableA = IsUsable(a);
    const bool usableB = IsUsable(b);
    if (!usableA || !usableB) return usableA == usableB ? 0 : (usableA ? 1 : -1);
    return a.days < b.days ? -1 : (a.days > b.days ? 1 : 0);
}

// "N/A" counts as 0; other numbers compare as the unsigned values they were shown from.
std::uint32_t SortValue(std::int32_t value) {
    // -5 becomes 4294967291, so it sorts above 7 although the cell shows it as negative.
    return value == -1 ? 0u : static_cast<std::uint32_t>(value);
}

// Whole seconds from earlier to later, cut toward zero. The small margin, taken toward
// the sign, keeps a whole second whole through the day fractions on either side.
long long SecondsBetween(const OleDateTime& earlier, const OleDateTime& later) {
    constexpr double kMargin = 5.787037037037037e-06;
    // A day count near 45000 is exact to about 7e-12 days, or 0.6 microseconds, so five seconds
    // may come out as 4.9999994. Adding 5.8 microseconds before the cut makes that 5 again;
    // without it trunc would give 4.
    const double seconds = (later.days - earlier.days) * 86400.0;
    return static_cast<long long>(std::trunc(seconds + std::copysign(kMargin, seconds)));
}

int CompareNumbers(std::uint32_t a, std::uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

const CReadoutJotbook* RecordOf(std::uintptr_t data) {
    return reinterpret_cast<const CReadoutJotbook*>(data);
}

}  // namespace

CLogDialogBar::CLogDialogBar(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("LogDialogBar"));
    setWindowTitle(QStringLiteral("Readout Log"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setAcceptDrops(true);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    if (CApplicationPreferences* tree = GetApplicationPreferences())
        path_ = QString::fromStdString(tree->GetReadoutLogfile());

    list_ = new CListBoxCtrl(this);
    list_->setObjectName(QStringLiteral("10187"));
    list_->m_EllipsisAtStart = 1;
    list_->SetSmallImage(style()->standardIcon(QStyle::SP_FileIcon));
    const platform::SettingsStore& store = platform::SettingsStore::Profile();
    // Columns without a stored width wait for a second pass, because DefaultWidth asks the header
    // for the size of a heading and the column must exist by then.
    std::vector<int> unstored;
    for (int i = 0; i < kColumnCount; ++i) {
        const ColumnInfo& c = kColumns[i];
        const int width = store.GetProfileInt(kSettingsSection, c.widthValue, kNoWidth);
        if (width == kNoWidth) unstored.push_back(i);
        list_->InsertColumn(i, QString::fromLatin1(c.title),
                            width == kNoWidth ? c.defaultWidth : width);
    }
    for (int i : unstored) list_->SetColumnWidth(i, DefaultWidth(i));
    // Without this the header sends no sectionClicked, and a click on a heading would not sort.
    list_->header()->setSectionsClickable(true);
    setWidget(list_);

    AddAction(kIdOpenLog, "Open &Readout Log", &CLogDialogBar::OnOpenLog);
    AddAction(kIdExportLog, "&Export Readout Log", &CLogDialogBar::OnExportLog);
    AddAction(kIdOpenSelected, "&Open Selected Entries", &CLogDialogBar::OnOpenSelected);
    AddAction(kIdInsertEntries, "&Insert Log Entries", &CLogDialogBar::OnInsertEntries);
    AddAction(kIdDeleteSelected, "&Delete Selected Entries", &CLogDialogBar::OnDeleteSelected);
    AddAction(kIdClearAll, "&Clear All Entries", &CLogDialogBar::OnClearAll);

    connect(list_->header(), &QHeaderView::sectionClicked, this, &CLogDialogBar::OnColumnClick);
    // The double click opens the whole selection, not only the row under the mouse.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) OnOpenSelected();
    });
    // Queued, so a change made inside OnPreferencesChanged itself is handled after it returns and
    // does not nest.
    connect(&PreferencesEvents::Instance(), &PreferencesEvents::Changed, this,
            &CLogDialogBar::OnPreferencesChanged, Qt::QueuedConnection);
}

// Saves only a log that Create has dealt with and that still has a path; SaveLogAtExit, if it ran,
// has already done the work or reported the failure.
CLogDialogBar::~CLogDialogBar() {
    WriteColumnWidths();
    // After a quit from the recovery dialog there is no log file to keep.
    if (created_ && !path_.isEmpty() && !savedAtExit_) SaveLog(true);
}

int CLogDialogBar::DefaultWidth(int column) const {
    // The listed widths suit a smaller font than the desktop's: no heading is cut, nor a
    // date in the display format.
    int width = std::max(kColumns[column].defaultWidth, list_->header()->sectionSizeHint(column));
    if (column == kColStartDate || column == kColEndDate || column == kColSaveDate) {
        const QString date =
            QString::fromStdString(OleDateTime(kWideDate).Format(DisplayDateFormat()));
        width = std::max(width, list_->fontMetrics().horizontalAdvance(date) + kCellMargin);
    }
    return width;
}

// The bar owns the action and actions_ finds it by id. CreateContextMenu counts on finding each id
// it uses, so the constructor must add them all.
void CLogDialogBar::AddAction(int id, const char* text, void (CLogDialogBar::*slot)()) {
    auto* action = new QAction(QString::fromLatin1(text), this);
    action->setData(id);
    connect(action, &QAction::triggered, this, slot);
    actions_[id] = action;
}

QAction* CLogDialogBar::GetAction(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

std::unique_ptr<QMenu> CLogDialogBar::CreateContextMenu() {
    // The menu only borrows the actions, so it can be made anew for each click and thrown away.
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(GetAction(kIdOpenLog));
    menu->addAction(GetAction(kIdExportLog));
    menu->addSeparator();
    menu->addAction(GetAction(kIdOpenSelected));
    menu->addAction(GetAction(kIdInsertEntries));
    menu->addAction(GetAction(kIdDeleteSelected));
    menu->addSeparator();
    menu->addAction(GetAction(kIdClearAll));
    return menu;
}

bool CLogDialogBar::Create(QMainWindow* frame) {
    created_ = true;
    if (frame) frame->addDockWidget(Qt::BottomDockWidgetArea, this);
    CApplicationPreferences* tree = GetApplicationPreferences();
    // Each round tries to load path_ and, if that fails, asks the user. Browsing or creating sets
    // a new path and starts over, and so does a cancelled file dialog, with the old path; any
    // other choice gives up, clears the path and the setting and returns false.
    for (;;) {
        if (LoadLog(path_, false)) return true;

        CLogFindDlg find(this);
        find.m_Error = path_.isEmpty() ? QStringLiteral("Path to logfile not specified!")
                                       : QStringLiteral("Failure initializing Readout Log!");
        find.m_Path = path_;
        find.OnInitDialog();
        const int choice = platform::CurrentUi().ExecDialog(find);
        if (choice == CLogFindDlg::kIdBrowse || choice == CLogFindDlg::kIdCreateNew) {
            const bool open = choice == CLogFindDlg::kIdBrowse;
            CFileOpenSaveDlg files(open, QStringLiteral("log"), QString(),
                                   QString::fromLatin1(kLogFilesFilter), this);
            if (platform::CurrentUi().ExecDialog(files) == QDialog::Accepted &&
                !files.selectedFiles().isEmpty()) {
                path_ = files.selectedFiles().constFirst();
                // A new log has to exist as a file before the next round can load it, so log_ is
                // written there now.
                if (!open) SaveLog(true);
            }
            if (tree) tree->SetReadoutLogfile(path_.toStdString());
            continue;
        }
        path_.clear();
        if (tree) tree->SetReadoutLogfile(std::string());
        return false;
    }
}

// Null for a row that does not exist. The pointer leads into log_ and must not be kept across a
// load, a deletion or a clearing.
const CReadoutJotbook* CLogDialogBar::GetRecord(int row) const {
    return list_->IsValidIndex(row) ? RecordOf(list_->GetItemData(row)) : nullptr;
}

// Keeps the address of record, so the caller must pass an element of log_ itself, not a temporary.
void CLogDialogBar::InsertRow(int row, const CReadoutJotbook& record) {
    const std::string dateFormat = DisplayDateFormat();
    row = list_->InsertItem(row, CellText(record, kColFilename, dateFormat));
    list_->SetItemData(row, reinterpret_cast<std::uintptr_t>(&record));
    for (int column = kColModel; column < kColumnCount; ++column)
        list_->SetItemText(row, column, CellText(record, column, dateFormat));
}

void CLogDialogBar::FillList() {
    list_->DeleteAllItems();
    // Oldest first, each on top: the newest ends up in row 0.
    for (const CReadoutJotbook& record : log_) InsertRow(0, record);
}

void CLogDialogBar::AddEntry(const CReadoutJotbook& record) {
    log_.AddEntry(record);
    // The row must point at the copy inside log_, which is now the last element, and not at the
    // caller's record, which is a local in InsertDatafile.
    InsertRow(0, *std::prev(log_.end()));
    list_->DeselectAll();
    list_->SelectItem(0);
    // NoUpdate moves the keyboard position without touching the selection just made.
    list_->setCurrentItem(list_->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    list_->EnsureVisible(0);
    Changed();
}

bool CLogDialogBar::LoadLog(const QString& path, bool showErrors) {
    WaitCursor wait;
    // Loading goes into a separate log, so a file that fails leaves the records and rows as they
    // were.
    CReadoutLog loaded;
    if (const ArchiveStatus status = loaded.LoadFile(NativePath(path)); !status) {
        wait.Restore();
        if (showErrors) Tell(this, QString::fromStdString(status.text));
        return false;
    }
    // This replaces the records the rows point to, so FillList has to follow at once. path_ is not
    // touched: that is left to the caller.
    log_ = std::move(loaded);
    FillList();
    Changed();
    return true;
}

// Writes to path_, so a caller that switches files must save before changing it.
bool CLogDialogBar::SaveLog(bool showErrors) {
    WaitCursor wait;
    if (const ArchiveStatus status = log_.SaveFile(NativePath(path_)); !status) {
        wait.Restore();
        if (showErrors) Tell(this, QString::fromStdString(status.text));
        return false;
    }
    return true;
}

bool CLogDialogBar::SaveLogAtExit() {
    const bool saved = SaveLog(true);
    // Reported either way; the destructor does not try again.
    savedAtExit_ = true;
    return saved;
}

// Writes widths nobody changed as well, so from the second run on the constructor finds stored
// values and DefaultWidth is no longer asked.
void CLogDialogBar::WriteColumnWidths() {
    platform::SettingsStore& store = platform::SettingsStore::Profile();
    for (int i = 0; i < kColumnCount; ++i)
        store.WriteProfileInt(kSettingsSection, kColumns[i].widthValue, list_->GetColumnWidth(i));
}

int CLogDialogBar::OnPreferencesChanged(int code, CPreferences* record) {
    if (code != kChangeApplication) return 0;
    CApplicationPreferences* tree = GetApplicationPreferences();
    if (!tree) return 0;
    // Suppose the setting changes from a.log to b.log. The log is saved to a.log, then b.log is
    // loaded and becomes path_; if either step fails, the setting is put back to a.log. With an
    // unchanged path the rows are still rebuilt, which also brings in a new date format.
    const QString newPath = QString::fromStdString(tree->GetReadoutLogfile());
    const QString oldPath = path_;
    // Records the old file did not take would be lost with a switch; they stay in memory.
    const bool saved = SaveLog(true);
    if (saved && LoadLog(newPath, false)) {
        path_ = newPath;
        return 0;
    }
    // Only after a good save: otherwise the file may be older than memory, and loading it would
    // drop the unsaved records.
    if (saved) LoadLog(oldPath, false);
    tree->SetReadoutLogfile(oldPath.toStdString());
    tree->Save(std::string());
    return 0;
}

void CLogDialogBar::OnOpenLog() {
    QString chosen;
    if (!DoFileOpenSaveDialog(true, chosen, QStringLiteral("log"),
                              QStringLiteral("Readout Log Files (*.log)|*.log|"), false, false,
                              kFolderNone))
        return;
    // The save comes first because the load replaces log_; if either fails, path_ and the setting
    // keep the old file.
    if (!SaveLog(true) || !LoadLog(chosen, false)) return;
    path_ = chosen;
    if (CApplicationPreferences* tree = GetApplicationPreferences()) {
        tree->SetReadoutLogfile(path_.toStdString());
        tree->Save(std::string());
    }
}

void CLogDialogBar::OnExportLog() {
    QString chosen;
    if (!DoFileOpenSaveDialog(false, chosen, QStringLiteral("txt"),
                              QStringLiteral("Text Files (*.txt)|*.txt|"), true, false,
                              kFolderNone))
        return;
    const QString failed = QStringLiteral("Error exporting log");
    // The listing writes its own line ends.
    std::FILE* file = std::fopen(NativePath(chosen).c_str(), "wb");
    if (!file) {
        Tell(this, failed);
        return;
    }
    bool written;
    {
        const WaitCursor wait;
        const std::string format =
            DateTimePreferences().GetDateTimeFormat(true, true, 7, 7, false, '0');
        written = log_.ExportText(file, format);
    }
    // fclose comes first so that the file is closed whatever written says, and because buffered
    // text may fail to reach the disk only then.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        Tell(this, failed);
        return;
    }
    ShowWrittenFile(this, chosen);
}

// The result says whether a batch may go on, not whether an entry was added. Only a file that
// throws CDfException on opening ends an insertion; for a file that opens but does not parse, a
// drop shows a dialog, and the answer is true either way.
bool CLogDialogBar::InsertDatafile(const QString& path, bool dropped, WaitCursor& wait) {
    const QString failed = dropped ? QStringLiteral("Failure Inserting Log Entry!")
                                   : QStringLiteral("Failure Inserting Log Entry: %1").arg(path);
    std::unique_ptr<CLoggerDatafile> datafile;
    try {
        datafile = std::make_unique<CLoggerDatafile>(NativePath(path));
    } catch (const CDfException& e) {
        wait.Restore();
        Tell(this, QString::fromLatin1(e.what()));
        // A file that cannot be read ends an insertion but not the handling of a drop.
        return dropped;
    }
    try {
        if (!datafile->IsParsed()) {
            wait.Restore();
            if (dropped) CLoggerErrorDlg(this).ShowError(datafile->GetParseError());
            return true;
        }
        CReadoutJotbook record;
        datafile->FillReadoutRecord(record, true);
        // Filling the record can itself turn up a parse error, so the state is asked for again
        // before the record goes into the log.
        if (!datafile->IsParsed()) {
            wait.Restore();
            if (dropped)
                CLoggerErrorDlg(this).ShowError(datafile->GetParseError());
            else
                Tell(this, failed);
            return true;
        }
        AddEntry(record);
    } catch (const std::exception&) {
        wait.Restore();
        Tell(this, failed);
    }
    return true;
}

void CLogDialogBar::OnInsertEntries() {
    CFileOpenSaveDlg files(true, QStringLiteral("dtf"), QString(),
                           QStringLiteral("Logger Datafiles (*.dtf)|*.dtf|All Files (*.*)|*.*||"),
                           this);
    files.setFileMode(QFileDialog::ExistingFiles);
    files.setDirectory(GetDataFolder());
    if (platform::CurrentUi().ExecDialog(files) != QDialog::Accepted) return;
    WaitCursor wait;
    for (const QString& path : files.selectedFiles()) {
        // InsertDatafile may have put the normal cursor back for a message, so it is set again for
        // each file.
        wait.Show();
        if (!InsertDatafile(path, false, wait)) break;
    }
}

void CLogDialogBar::OnDropFiles(const QStringList& paths) {
    WaitCursor wait;
    for (const QString& path : paths) {
        wait.Show();
        // The result is ignored, so one bad file does not keep the others out.
        if (!path.isEmpty()) InsertDatafile(path, true, wait);
    }
}

void CLogDialogBar::OnClearAll() {
    if (!Confirm(kDeleteKey,
                 "Warning: All entries will be permanently removed from the log! (The actual "
                 "datafiles will NOT be removed)",
                 "Do you wish to continue?"))
        return;
    const WaitCursor wait;
    log_.RemoveAll();
    list_->DeleteAllItems();
    Changed();
}

void CLogDialogBar::OnDeleteSelected() { DeleteSelected(); }

void CLogDialogBar::DeleteSelected() {
    if (!Confirm(kDeleteKey,
                 "Warning: The selected entries will be permanently removed from the log! (The "
                 "actual datafiles will NOT be removed)",
                 "Do you wish to continue?"))
        return;
    const WaitCursor wait;
    std::vector<int> rows;
    std::set<const CReadoutJotbook*> doomed;
    for (int row = list_->GetNextSelectedItem(-1); row != -1;
         row = list_->GetNextSelectedItem(row)) {
        rows.push_back(row);
        doomed.insert(GetRecord(row));
    }
    if (rows.empty()) return;

    // Each row goes with the very record it shows, also when another is equal to it; the
    // records kept move to a new list, and their rows follow them.
    CReadoutLog kept;
    std::map<const CReadoutJotbook*, const CReadoutJotbook*> moved;
    for (const CReadoutJotbook& record : log_) {
        if (doomed.count(&record)) continue;
        kept.AddEntry(record);
        // Maps the old address of a kept record to its new one. The log must not move its elements
        // when it grows or is itself moved, or these addresses would go stale.
        moved[&record] = &*std::prev(kept.end());
    }
    log_ = std::move(kept);
    // From the bottom up, so that the rows still to go keep their numbers: with 2 and 5 selected,
    // deleting 2 first would turn 5 into 4.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) list_->DeleteItem(*row);
    // The rows still hold addresses of records that are gone. They serve only as keys into moved
    // here and are not followed.
    for (int row = 0; row < list_->GetItemCount(); ++row)
        list_->SetItemData(row, reinterpret_cast<std::uintptr_t>(moved.at(GetRecord(row))));
    Changed();
}

void CLogDialogBar::OnOpenSelected() {
    struct Entry {
        QString path;
        OleDateTime saved;
    };
    // Opening a file may add to the log, which reorders the rows.
    std::vector<Entry> entries;
    for (int row = list_->GetNextSelectedItem(-1); row != -1;
         row = list_->GetNextSelectedItem(row)) {
        const CReadoutJotbook* record = GetRecord(row);
        entries.push_back({ShownPath(record->GetPath()), record->GetSaveDate()});
    }

    WaitCursor wait;
    for (const Entry& entry : entries) {
        wait.Show();
        const QFileInfo info(entry.path);
        if (!info.isFile()) {
            wait.Restore();
            Tell(this, QStringLiteral("File not found:\n\n%1").arg(entry.path));
            continue;
        }
        const OleDateTime modified(static_cast<CalTime>(info.lastModified().toSecsSinceEpoch()));
        // A missing or invalid date counts as changed, so the user is asked. Saved at 12:00:00, a
        // file modified at 12:00:05 opens directly and one from 12:00:06 does not; an earlier time
        // is treated alike.
        const bool unchanged =
            IsUsable(entry.saved) && IsUsable(modified) &&
            std::llabs(SecondsBetween(entry.saved, modified)) <= kUnchangedSeconds;
        if (!unchanged) wait.Restore();
        if (!unchanged &&
            !Confirm(kOpenKey,
                     "Warning: The file you are accessing has been modified since it was saved, "
                     "the data displayed in the log may be invalid!",
                     "Do you wish to continue opening the file?"))
            continue;
        if (openDatafile_) openDatafile_(entry.path);
    }
}

int CLogDialogBar::CompareRecords(const CReadoutJotbook& a, const CReadoutJotbook& b) const {
    switch (sort_.column) {
        case kColFilename:
        case kColModel:
        case kColDescription: {
            const std::string none;
            return QString::compare(CellText(a, sort_.column, none),
                                    CellText(b, sort_.column, none), Qt::CaseInsensitive);
        }
        case kColSerial:
            return CompareNumbers(a.GetSerial(), b.GetSerial());
        case kColDeployment:
            return CompareNumbers(SortValue(a.GetDeployment()), SortValue(b.GetDeployment()));
        case kColPoints:
            return CompareNumbers(a.GetPoints(), b.GetPoints());
        case kColFerrixSerial:
            return CompareNumbers(SortValue(a.GetTransferSerial()),
                                  SortValue(b.GetTransferSerial()));
        case kColStartDate:
            return CompareDates(a.GetStart(), b.GetStart());
        case kColEndDate:
            return CompareDates(a.GetEnd(), b.GetEnd());
        case kColSaveDate:
            return CompareDates(a.GetSaveDate(), b.GetSaveDate());
        default:
            return 0;
    }
}

void CLogDialogBar::OnColumnClick(int column) {
    if (!list_->HasColumn(column)) return;
    const WaitCursor wait;
    // Has to be worked out before sort_.column is overwritten. Coming from another column, a first
    // click on Points sorts upward; a second turns 1 into 0 and the order around.
    sort_.ascending = column != sort_.column ? 1 : !sort_.ascending;
    sort_.column = column;
    // Sorts the rows with their record addresses; log_ is not reordered, so the saved file and the
    // next FillList keep the order of entry.
    list_->SortItems([this](std::uintptr_t a, std::uintptr_t b) {
        const int result = CompareRecords(*RecordOf(a), *RecordOf(b));
        return sort_.ascending ? result : -result;
    });
}

void CLogDialogBar::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        at = widget()->mapToGlobal(QPoint(5, 5));
    } else if (widget()->geometry().contains(event->pos())) {
        at = event->globalPos();
    } else {
        // The title bar: the main window's own menu of bars.
        event->ignore();
        return;
    }
    // The temporary menu lives until exec() returns and is deleted then.
    CreateContextMenu()->exec(at);
}

void CLogDialogBar::keyPressEvent(QKeyEvent* event) {
    // Delete on the number pad carries KeypadModifier and so goes on to the base class.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        DeleteSelected();
        return;
    }
    QDockWidget::keyPressEvent(event);
}

void CLogDialogBar::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void CLogDialogBar::dropEvent(QDropEvent* event) { OnDropFiles(TakeDroppedFiles(event)); }

}  // namespace pallix
