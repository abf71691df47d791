/*
 * Holds which series of a graph's group are selected for export and runs the text exports of that
 * selection. Each text entry loads the application's export settings into the group's own copy,
 * applies its preset or options, then settles the path, through dialogs where needed. Only after
 * that is the selection turned into a temporary group and, through param_, handed to the worker
 * behind the progress dialog. The worker writes its outcome back into the same record, which
 * decides what opens in the viewer. param_ points at the temporary group, so it is reset before
 * that group goes away.
 */
#include "export/SeriesGroup.h"

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

#include "datamodel/NAryTree.h"
#include "export/ExportDlg.h"
#include "export/TextExport.h"
#include "graph/LGSeries.h"
#include "graph/LSeriesGroup.h"
#include "platform/DateTimeFormat.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/BusyScope.h"
#include "services/FileOpenSaveDlg.h"
#include "services/OpenDocument.h"
#include "services/preferences/ApplicationPreferences.h"

namespace pallix {

namespace {

// The value text of the first entry of the tree with the item code.
std::optional<std::string> FindItemText(CNAryTree& tree, std::int32_t itemCode) {
    const CSeriesHeritageData pattern(0, itemCode, 0, 0, nullptr, 0, nullptr, 0,
                                      CSeriesHeritageData::kMatchItemCode);
    // The walk position is kept in the tree itself, so a walk of the same tree already under way
    // loses its place here.
    tree.StartWalk();
    while (CNAryNode* node = tree.NextNode())
        if (node->GetValue().MatchesPattern(pattern)) return node->GetValue().GetValueText();
    return std::nullopt;
}

constexpr char kExportCaption[] = "Export";
// The conversions must match the int and the unsigned long that RunExportWorker passes.
constexpr char kExportDescription[] = "Number of series: %d\nTotal points: %lu";
constexpr char kInitializingText[] = "Initializing export...";
constexpr char kExportFailedText[] = "Failure during export,\nexport file not complete!";
constexpr char kTextDefaultExtension[] = "txt";
constexpr char kTextFilter[] = "Text Files (*.txt)|*.txt|";

// What the Excel-text and Lotus entries force on the settings; the rest stays the user's.
void ApplyTextPreset(CExportPreferences& settings, char dataSeparator) {
    CSeriesGroup::ApplyPresetDateTimes(settings);
    // Neither a tab nor a comma equals the blank the preset puts between date and time, so the two
    // stay together in one column.
    settings.SetDataSeparator(dataSeparator);
}

void OpenInViewer(const std::string& path) {
    ShowWrittenFile(nullptr, QFile::decodeName(path.c_str()));
}

}  // namespace

int CSeriesGroup::CExportThreadParam::Reset() {
    CThreadParam::Reset();
    exportGroup = nullptr;
    settings = nullptr;
    pointsPerFile = 0;
    path.clear();
    infoWritten = 0;
    dataWritten = 0;
    infoInDataFile = 0;
    // The one field that does not go back to 0 or empty: 0 would have neither the info bit nor the
    // data bit, and the worker would write nothing.
    contents = kAsSettingsSay;
    includeSerialNumbers = 0;
    dataFileCount = 0;
    return 0;
}

CSeriesGroup::CSeriesGroup(LSeriesGroup* source)
    : settings_(std::make_unique<CExportPreferences>()), source_(source), now_(&platform::TimeNow) {
    if (source_) Rebuild();
}

// Defined here because the header only declares CExportPreferences, and unique_ptr needs the
// complete type to delete it.
CSeriesGroup::~CSeriesGroup() = default;

// Here i counts the source's own positions, null series included, whereas the selection indexes
// skip them.
CNAryTree* CSeriesGroup::GetHeritageTree(int i) const {
    LGSeries* series = source_ ? source_->GetSeries(i) : nullptr;
    return series ? series->GetHeritageTree() : nullptr;
}

// Drops any earlier choice and selects everything again. Entries are packed: a source of A, null,
// B gives entries 0 and 1, both selected, and a count of 2.
void CSeriesGroup::Rebuild() {
    series_.clear();
    const int count = source_ ? source_->GetCount() : 0;
    for (int i = 0; i < count; ++i)
        if (source_->GetSeries(i)) series_.push_back(CSeries{1});
    // Counted from the entries, so that a null series in the source is not counted as
    // selected without an entry to clear.
    selectedCount_ = static_cast<std::int32_t>(series_.size());
}

void CSeriesGroup::SelectSeries(int i) {
    // Selecting an entry twice must not count it twice; selectedCount_ stays equal to the number
    // of set flags.
    if (i < 0 || i >= GetSeriesCount() || series_[i].selected) return;
    series_[i].selected = 1;
    ++selectedCount_;
}

void CSeriesGroup::ClearSelection() {
    for (CSeries& entry : series_) entry.selected = 0;
    selectedCount_ = 0;
}

bool CSeriesGroup::IsSelected(int i) const {
    return i >= 0 && i < GetSeriesCount() && series_[i].selected != 0;
}

void CSeriesGroup::DefaultExportName(std::string& text) const {
    text.clear();
    CNAryTree* tree = GetHeritageTree(0);
    // A missing description entry and an empty one are treated alike: both go on to the serial
    // number.
    if (tree) text = FindItemText(*tree, kDescriptionItem).value_or(std::string());
    if (text.empty() && tree) {
        const std::optional<std::string> serial = FindItemText(*tree, kSerialNumberItem);
        std::tm now{};
        if (serial && platform::ToLocal(now_ ? now_() : platform::TimeNow(), now))
            text = "DeviceNum " + *serial + "  -  ExportDate " +
                   platform::FormatDateTime(now, "%m_%d_%y %H_%M_%S");
    }
    // Reached without a tree, without a serial number entry, or when the current time cannot be
    // converted to local time.
    if (text.empty()) text = kDefaultName;
}

std::string CSeriesGroup::ProposedExportName() const {
    const char* name = source_ ? source_->GetName() : nullptr;
    if (name && *name) return name;
    std::string text;
    DefaultExportName(text);
    return text;
}

CSeriesGroup::RowTime CSeriesGroup::SplitRowTime(double time) {
    // NaN and the infinities become second 0 without a half, since they have no integer value to
    // convert.
    if (!std::isfinite(time)) return {};
    // Beyond what 64 bits hold no time has a fraction left to flag.
    constexpr double kLimit = 9.2e18;
    // Converting a double outside the 64-bit range is undefined, so the time is held just inside
    // it first.
    if (time >= kLimit) return {static_cast<std::int64_t>(kLimit), false};
    if (time <= -kLimit) return {static_cast<std::int64_t>(-kLimit), false};
    // Rounding down, not toward zero, keeps the fraction from 0 up to 1 for negative times too:
    // -0.5 gives second -1 with the half set, 10.5 gives 10 with the half, 10.25 gives 10 without.
    const double whole = std::floor(time);
    return {static_cast<std::int64_t>(whole), time - whole == 0.5};
}

void CSeriesGroup::ExportExcelText(const std::string& path, bool showDialog, bool infoInDataFile,
                                   bool minimizedViewer) {
    ExportText(TextPreset::ExcelText, path, showDialog, infoInDataFile, minimizedViewer,
               CExportThreadParam::kAsSettingsSay, false, true, nullptr);
}

void CSeriesGroup::ExportLotusText(const std::string& path, bool showDialog, bool infoInDataFile,
                                   bool minimizedViewer) {
    ExportText(TextPreset::Lotus, path, showDialog, infoInDataFile, minimizedViewer,
               CExportThreadParam::kAsSettingsSay, false, true, nullptr);
}

void CSeriesGroup::ExportCustomText(const std::string& path, bool showDialog, bool infoInDataFile,
                                    bool minimizedViewer, int contents, bool quiet,
                                    bool cancellable, const char* caption) {
    ExportText(TextPreset::Custom, path, showDialog, infoInDataFile, minimizedViewer, contents,
               quiet, cancellable, caption);
}

void CSeriesGroup::ExportText(TextPreset preset, const std::string& path, bool showDialog,
                              bool infoInDataFile, bool minimizedViewer, int contents, bool quiet,
                              bool cancellable, const char* caption) {
    // The desktop's viewer has no minimized start.
    (void)minimizedViewer;
    const bool custom = preset == TextPreset::Custom;
    // Built even when it is not shown, because the points per file and the serial number choice
    // are read from it further down.
    CExportDlg dialog(custom, this);
    if (plainDialog_) dialog.UsePlainForm();
    CApplicationPreferences* application = GetApplicationPreferences();
    // Must come before the forced values below, which it would otherwise overwrite. Without
    // application preferences the group keeps the settings it already has.
    if (application) settings_->Copy(application->m_Export);
    if (custom) {
        if (quiet) settings_->m_DisplayDataAfterExport = 0;
        if (contents != CExportThreadParam::kAsSettingsSay)
            settings_->m_ExportInfo.SetExportStyle(0);
    } else {
        ApplyTextPreset(*settings_, preset == TextPreset::ExcelText ? '\t' : ',');
    }

    // A lambda, so that a cancelled path choice leaves only this part and the copy back to the
    // application's settings still happens.
    const auto run = [&] {
        std::string chosen;
        if (!ChooseExportPath(dialog, CExportDlg::kKindText, showDialog, path,
                              kTextDefaultExtension, kTextFilter, chosen))
            return;

        LSeriesGroup exportGroup;
        // Resets the record first, so the fields particular to a text export have to be set after
        // it.
        StartExportParam(exportGroup, chosen, dialog);
        // The dialog's count is unsigned and the record's is signed: 3000000000 becomes 2147483647
        // instead of a negative number, which the worker would take as 0, everything in one file.
        param_.pointsPerFile = static_cast<std::int32_t>(std::min<std::uint32_t>(
            dialog.GetPointsPerFile(),
            static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
        // Only a request: the worker clears it when a points-per-file value other than the row
        // count is set, which is why the code after the run reads the field and not the argument.
        param_.infoInDataFile = infoInDataFile ? 1 : 0;
        param_.contents = custom ? contents : CExportThreadParam::kAsSettingsSay;

        // True also covers a cancelled run, so the written flags are still checked before anything
        // is opened.
        if (RunTextExport(param_, custom ? cancellable : true, custom ? caption : nullptr)) {
            const int wanted = param_.contents;
            const bool allowed = !custom || !quiet;
            const bool display = settings_->m_DisplayDataAfterExport != 0;
            // Bit 2 asks for data and bit 1 for info: contents 2 allows the data file only,
            // contents 1 the info file only.
            const bool dataWanted = wanted == CExportThreadParam::kAsSettingsSay || (wanted & 2);
            const bool infoWanted = wanted == CExportThreadParam::kAsSettingsSay || (wanted & 1);
            // Only whole files are shown: a cancelled one was never counted as written.
            if (param_.dataWritten && param_.dataFileCount == 1 && display && allowed && dataWanted)
                OpenInViewer(param_.infoInDataFile
                                 ? ExportInfoFilePath(SplitExportPath(chosen), true)
                                 : chosen);
            // The worker has cut param_.path down to folder and base name, so "/data/run.csv" is
            // "/data/run" by now and takes the info suffix directly. The data file above needs the
            // full name and therefore uses chosen.
            if (param_.infoWritten && !param_.infoInDataFile &&
                settings_->m_IncludeSeriesInfoInExport && display && allowed && infoWanted)
                OpenInViewer(param_.path + kInfoFileSuffix);
        }
        exportGroup.RemoveAll();
        // Clears the pointer to exportGroup, which ends with this block while param_ lives on.
        param_.Reset();
    };
    run();
    // What the export dialog's Preferences button changed, and what was forced above, stays.
    if (custom && application) application->m_Export.Copy(*settings_);
}

bool CSeriesGroup::ChooseExportPath(CExportDlg& dialog, std::int32_t kind, bool showDialog,
                                    const std::string& path, const char* extension,
                                    const char* filter, std::string& chosen) const {
    // Worked out before the dialog runs, so a time stamp in the name is from before the user's
    // choices.
    const std::string proposed = ProposedExportName();
    if (showDialog && dialog.DoModalForKind(kind) != platform::kIdOk) return false;
    chosen = path;
    // A path given by the caller is used as it stands, without a file dialog.
    if (!chosen.empty()) return true;
    QString file = platform::FromWindows1252(proposed);
    if (!DoFileOpenSaveDialog(false, file, QString::fromLatin1(extension),
                              QString::fromLatin1(filter), true, true, kFolderExport))
        return false;
    // Back to the file system's byte encoding, which the worker passes to fopen and OpenInViewer
    // decodes again.
    chosen = QFile::encodeName(file).toStdString();
    return true;
}

void CSeriesGroup::StartExportParam(LSeriesGroup& exportGroup, const std::string& chosen,
                                    const CExportDlg& dialog) {
    // Called after the dialog, so that the group reflects the final selection.
    BuildExportGroup(exportGroup);
    param_.Reset();
    param_.exportGroup = &exportGroup;
    param_.settings = settings_.get();
    param_.path = chosen;
    param_.includeSerialNumbers = dialog.GetIncludeSerialNumbers() ? 1 : 0;
}

void CSeriesGroup::BuildExportGroup(LSeriesGroup& group) const {
    // Counts non-null series only, in step with Rebuild. With a source of A, null, B, series B is
    // at i 2 but its flag is entry 1; using i for both would look up the wrong flag.
    int entry = 0;
    for (int i = 0; source_ && i < source_->GetCount(); ++i) {
        LGSeries* series = source_->GetSeries(i);
        if (!series) continue;
        if (IsSelected(entry)) group.AddSeries(series);
        ++entry;
    }
}

void CSeriesGroup::ApplyPresetDateTimes(CExportPreferences& settings) {
    settings.SetDateStyle(CExportPreferences::kDateMonthDayYear);
    settings.SetDateTimeSeparator(' ');
    settings.SetTimeStyle(CExportPreferences::kTimeHmsHalf);
    settings.m_ExportDateTime.SetDateOrder(CExportDateTimePreferences::kMonthDayYear);
    settings.m_ExportDateTime.SetDateSeparator('/');
    settings.m_ExportDateTime.SetTimeFormat(CExportDateTimePreferences::k24Hour);
    settings.m_ExportDateTime.SetTimeSeparator(':');
}

bool CSeriesGroup::RunTextExport(CExportThreadParam& param, bool cancellable, const char* caption) {
    return RunExportWorker(&CSeriesGroup::TextExportThread, param, cancellable, caption);
}

bool CSeriesGroup::RunExportWorker(ThreadProc worker, CExportThreadParam& param, bool cancellable,
                                   const char* caption) {
    BusyScope busy;
    ThreadDlgTexts texts;
    texts.title = caption ? caption : kExportCaption;
    const int count = param.exportGroup ? param.exportGroup->GetCount() : 0;
    // Rows are merged by time, not summed over the series: two series sharing the same 100 times
    // count as 100.
    const std::int32_t rows = param.exportGroup ? CountExportRows(*param.exportGroup) : 0;
    char description[128];
    // A negative row count is raised to 0, since as an unsigned long it would show as a huge
    // number.
    std::snprintf(description, sizeof description, kExportDescription, count,
                  static_cast<unsigned long>(std::max<std::int32_t>(rows, 0)));
    texts.description = description;
    texts.status = kInitializingText;
    // Has to be tested before the result: a cancelled worker also finishes with 0 and would
    // otherwise bring up the failure message.
    if (CurrentThreadRunner().RunThreadDlg(worker, param, cancellable, texts) == kThreadDlgCancel)
        return true;
    if (param.GetResult() == 0) {
        platform::CurrentUi().MessageBox(nullptr, QString::fromUtf8(kExportFailedText),
                                         QGuiApplication::applicationDisplayName(),
                                         platform::MessageButtons::Ok,
                                         platform::MessageIcon::Warning);
        return false;
    }
    return true;
}

}  // namespace pallix
