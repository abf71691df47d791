/*
 * Exports a group of series to a worksheet: a time column, one column for each series, and
 * descriptive texts to the right. ExportExcelFile gathers settings and path, then hands a
 * parameter record to the worker, which fills the sheet in memory and writes it at the end. The
 * worker reports through that record and its optional progress dialog. A cancel seen while
 * gathering still writes a file, marked as cancelled, whereas a sheet with refused cells is not
 * written.
 */
#include "export/ExcelExport.h"

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/NAryTree.h"
#include "export/Excel21File.h"
#include "export/ExportDlg.h"
#include "export/SeriesGroup.h"
#include "graph/LGSeries.h"
#include "graph/LSeriesGroup.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/FileOpenSaveDlg.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/ExportPreferences.h"

namespace pallix {

namespace {

// An entry of this category starts a new block in the info columns, set off by an empty row.
constexpr std::int32_t kSeriesEntryCategory = 1;
constexpr std::int32_t kShownLevel = 1;
// What a cell costs in the worksheet's memory: a number's record, and a little more for a
// row's date and time.
constexpr std::size_t kNumberBytes = 19;
// A label takes 12 bytes besides its text, which leaves 20 characters for the date and time.
constexpr std::size_t kRowTimeBytes = 32;

char DecimalSeparator(const CExportPreferences& settings) {
    return settings.m_ExportDateTime.GetDateTimePreferences()
        .GetIntlPreferences()
        .GetDecimalSeparator();
}

std::uint32_t Index(std::int64_t value) {
    // Too large a value stays too large, so the sheet refuses the cell; a plain cast could wrap it
    // onto a valid one. Negative values become 0.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, 0xFFFFFFFF));
}

// Each entry of the tree before its children, children in order. The tree's own walk
// keeps its place in the tree, which other readers of the series share; this one keeps it
// here.
template <class Visit>
bool WalkEntries(const CNAryTree& tree, Visit&& visit) {
    std::vector<const CNAryNode*> stack;
    if (tree.GetRoot()) stack.push_back(tree.GetRoot());
    while (!stack.empty()) {
        const CNAryNode* node = stack.back();
        stack.pop_back();
        if (!visit(node->GetValue())) return false;
        // Pushed last to first, because the stack hands back the newest. For a root with children
        // A and B this visits the root, A, everything below A, then B.
        for (std::size_t i = node->GetChildCount(); i-- > 0;) stack.push_back(&node->GetChild(i));
    }
    return true;
}

}  // namespace

void WriteExcelColumnHeads(CExcel21File& file, LSeriesGroup& group,
                           const CExportPreferences& settings) {
    file.AddLabel(0, 0,
                  settings.m_DateStyle == CExportPreferences::kDateNone ? "Time" : "Date/Time");
    for (int s = 0; s < group.GetCount(); ++s) {
        const LGSeries* series = group.GetSeries(s);
        const char* name = series ? series->GetName() : nullptr;
        // A series without a name leaves its heading empty, and the others keep their columns.
        if (name) file.AddLabel(0, Index(s + 1), name);
    }
}

void WriteExcelRow(CExcel21File& file, LSeriesGroup& group, LSeriesMap& map, std::int32_t row,
                   const CExportPreferences& settings, int seriesCount,
                   const StateTextList& states) {
    // Row 0 holds the headings, so data row 0 goes to sheet row 1. The sum is made in 64 bits so
    // that the largest row number cannot overflow.
    const std::uint32_t sheetRow = Index(std::int64_t{row} + 1);
    const CSeriesGroup::RowTime time = CSeriesGroup::SplitRowTime(group.GetRowTimeAt(row, map));
    file.AddLabel(sheetRow, 0, settings.GetDateTimeText(time.seconds, time.halfSecond ? 1 : 0));
    const char decimal = DecimalSeparator(settings);
    for (int s = 0; s < seriesCount; ++s) {
        // A missing value leaves the cell empty instead of showing a zero.
        if (!group.HasValueAt(row, s, map)) continue;
        const double value = group.GetRowValueAt(row, s, 1, map);
        const std::uint32_t column = Index(s + 1);
        const auto k = static_cast<std::size_t>(s);
        // A state series is written as text: any value but 0 takes the closed text, 0 the open
        // one. The size test covers a state list shorter than the series count.
        if (k < states.size() && states[k].state) {
            std::string text = value != 0 ? states[k].closed : states[k].open;
            std::replace(text.begin(), text.end(), '.', decimal);
            file.AddLabel(sheetRow, column, text);
        } else if (std::isfinite(value)) {
            file.AddNumber(sheetRow, column, value);
        } else {
            // A worksheet number has no such value: the word the text export writes.
            file.AddLabel(sheetRow, column, ExportValueText(value, decimal));
        }
    }
}

namespace {

// One run of the worksheet worker on its parameter record.
class ExcelExportWorker {
  public:
    explicit ExcelExportWorker(CSeriesGroup::CExportThreadParam& param)
        : param_(param), progress_(param.GetDialog()) {}

    int Run() {
        if (!param_.exportGroup || !param_.settings) return 0;
        LSeriesGroup& group = *param_.exportGroup;
        const CExportPreferences& settings = *param_.settings;
        const std::int32_t rows = CountExportRows(group);
        const int seriesCount = group.GetCount();
        // Rows and columns past 16 bits would wrap onto the worksheet's own cells: such an
        // export is refused before anything is gathered.
        if (rows > kExcelMaxDataRows ||
            static_cast<std::uint32_t>(seriesCount) + 2 > CExcel21File::kMaxIndex)
            return 0;

        CExcel21File sheet(param_.path);
        // Only an estimate to avoid regrowth while cells are added; the sheet still grows if it
        // falls short.
        std::size_t bytes = static_cast<std::size_t>(rows) * kRowTimeBytes;
        for (int s = 0; s < seriesCount; ++s)
            if (const LGSeries* series = group.GetSeries(s))
                bytes +=
                    static_cast<std::size_t>(std::max(series->GetPointCount(), 0)) * kNumberBytes;
        sheet.ReserveBytes(bytes);
        const StateTextList states = CollectStateTexts(group);
        LSeriesMap map = group.MakeMap();
        // With 3 series, column 0 is the time, 1 to 3 the values, 4 the info labels and 5 the info
        // values. The column limit checked above is for this last one, seriesCount + 2.
        const auto infoLabelColumn = static_cast<std::uint32_t>(seriesCount + 1);
        const auto infoValueColumn = infoLabelColumn + 1;
        // The same number serves as a row: serial numbers take rows 1 to seriesCount, so the info
        // begins below them. With 3 series that is row 4, and a leading series entry moves it to
        // 5.
        std::uint32_t infoRow = infoLabelColumn;
        if (progress_) progress_->EnableCancel();

        SetStatus(kWritingSeriesDataText);
        SetRange(0, rows);
        SetPosition(0);
        WriteExcelColumnHeads(sheet, group, settings);
        for (std::int32_t r = 0; r < rows; ++r) {
            if (param_.IsCancelRequested()) return Cancel(sheet);
            WriteExcelRow(sheet, group, map, r, settings, seriesCount, states);
            SetPosition(r);
        }

        if (param_.includeSerialNumbers) {
            SetStatus(kWritingSerialNumbersText);
            SetRange(0, seriesCount);
            for (int s = 0; s < seriesCount; ++s) {
                const LGSeries* series = group.GetSeries(s);
                if (!series) continue;
                const std::string serial = SerialNumberText(*series);
                std::string label = "Serial Number: ";
                // Pads short serial numbers to 10 characters so that they line up at the right; a
                // 7-digit one gets 3 spaces.
                if (serial.size() < 10) label.append(10 - serial.size(), ' ');
                sheet.AddLabel(Index(s + 1), infoLabelColumn, label + serial);
                sheet.AddLabel(Index(s + 1), infoValueColumn,
                               std::string("Series: ") + series->GetName());
                SetPosition(s);
            }
        }

        SetStatus(kWritingSeriesInfoText);
        SetRange(0, seriesCount);
        SetPosition(0);
        for (int s = 0; s < seriesCount; ++s) {
            const LGSeries* series = group.GetSeries(s);
            const CNAryTree* tree = series ? series->GetHeritageTree() : nullptr;
            if (!tree) continue;
            const bool whole = WalkEntries(*tree, [&](const CSeriesHeritageData& entry) {
                if (param_.IsCancelRequested()) return false;
                // Returning true skips only this entry; the walk still goes on to its children.
                if (entry.GetLevel() != kShownLevel) return true;
                if (entry.GetCategory() == kSeriesEntryCategory) ++infoRow;
                const char* label = entry.GetLabel();
                sheet.AddLabel(infoRow, infoLabelColumn, label ? label : "");
                sheet.AddLabel(infoRow, infoValueColumn, entry.GetValueText());
                // Advances even when an empty label or value added no cell, which keeps each pair
                // on one row.
                ++infoRow;
                return true;
            });
            // The visitor returns false only for a cancel, so an unfinished walk means just that.
            if (!whole) return Cancel(sheet);
            SetPosition(s);
        }
        SetPosition(seriesCount);

        if (progress_) progress_->DisableCancel();
        // A cell that found no room is lost data: nothing is written that would hide it.
        if (sheet.CellsRefused() || !Write(sheet)) return 0;
        // Set only after the file has been written, so a failed write or a cancelled run leaves
        // both untouched.
        param_.dataWritten = 1;
        param_.infoWritten = 1;
        // A cancel noticed this late still makes the result 0, although the complete file is on
        // disk and both flags are set.
        return param_.IsCancelRequested() ? 0 : 1;
    }

  private:
    // What a cancel leaves: the cells gathered so far, with the notice at the head of the
    // first column in place of what was there.
    int Cancel(CExcel21File& sheet) {
        for (std::uint32_t row = 0; row < 3; ++row) {
            // AddLabel only appends, so without this the heading and the first two row times would
            // remain as second records for the same cells.
            sheet.ClearCell(row, 0);
            sheet.AddLabel(row, 0, kExportCancelledText);
        }
        Write(sheet);
        return 0;
    }

    static bool Write(CExcel21File& sheet) {
        // Set just before writing, when the range of cells is final. It includes cleared cells,
        // which does no harm here as Cancel fills them again.
        sheet.SetDimensions(0, sheet.GetRowLimit(), 0, sheet.GetColumnLimit());
        return sheet.WriteRecords();
    }

    void SetRange(int low, int high) {
        if (progress_) progress_->SetProgressRange(low, high);
    }
    void SetPosition(int position) {
        if (progress_) progress_->SetProgressPos(position);
    }
    void SetStatus(const char* text) {
        if (progress_) progress_->SetStatusText(text);
    }

    CSeriesGroup::CExportThreadParam& param_;
    ThreadProgress* progress_;
};

}  // namespace

unsigned CSeriesGroup::ExcelExportThread(CThreadParam* param) {
    // A parameter record of another type gives null, and the run then counts as failed.
    auto* exportParam = dynamic_cast<CExportThreadParam*>(param);
    int result = 0;
    if (exportParam) {
        try {
            result = ExcelExportWorker(*exportParam).Run();
        } catch (...) {
            // Memory exhausted or the like: nothing was written, a failure.
            result = 0;
        }
    }
    // Reached after success, failure and exception alike, so whoever waits on the record gets a
    // result in each case.
    if (param) param->Finish(result);
    return static_cast<unsigned>(result);
}

bool CSeriesGroup::RunExcelExport(CExportThreadParam& param, bool cancellable,
                                  const char* caption) {
    return RunExportWorker(&CSeriesGroup::ExcelExportThread, param, cancellable, caption);
}

void CSeriesGroup::ExportExcelFile(const std::string& path, bool showDialog) {
    // Built before the preferences are copied into the settings. Without application preferences
    // the settings keep their present values.
    CExportDlg dialog(false, this);
    if (CApplicationPreferences* application = GetApplicationPreferences())
        settings_->Copy(application->m_Export);
    // The data separator stays the user's: a worksheet has no use for it.
    ApplyPresetDateTimes(*settings_);

    std::string chosen;
    if (!ChooseExportPath(dialog, CExportDlg::kKindExcelFile, showDialog, path,
                          kExcelDefaultExtension, kExcelFilter, chosen))
        return;

    LSeriesGroup exportGroup;
    StartExportParam(exportGroup, chosen, dialog);
    param_.pointsPerFile = -1;
    param_.infoInDataFile = -1;
    param_.contents = CExportThreadParam::kAsSettingsSay;
    RunExcelExport(param_, true, nullptr);
    // The group is local and the worker reaches it through param_, so the run must be over before
    // it is emptied and the record reset for the next export.
    exportGroup.RemoveAll();
    param_.Reset();
}

}  // namespace pallix
