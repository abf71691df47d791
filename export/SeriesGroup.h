// The export side of a graph's series: which series of the graph's group the user chose
// to export, the group's own copy of the export settings, the record an export worker is
// handed, the file name an export proposes, how a row time reaches the date formatter,
// and the text export entries that run the worker behind the progress dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/ThreadParam.h"

namespace pallix {

class CExportDlg;
class CExportPreferences;
class CNAryTree;
class LSeriesGroup;

class CSeriesGroup {
  public:
    struct CSeries {
        std::int32_t selected = 0;  // 1 selected, 0 not
    };

    // What an export entry hands its worker. All 0 or empty but the contents (3).
    class CExportThreadParam : public CThreadParam {
      public:
        // What the contents field asks for.
        static constexpr std::int32_t kInfoOnly = 1;
        static constexpr std::int32_t kDataOnly = 2;
        static constexpr std::int32_t kAsSettingsSay = 3;

        LSeriesGroup* exportGroup = nullptr;     // the selected series only, not owned
        CExportPreferences* settings = nullptr;  // not owned
        std::int32_t pointsPerFile = 0;  // rows per text file, 0 everything in one; -1 Excel
        std::string path;  // the chosen file; the text worker leaves folder and base name
        std::int32_t infoWritten = 0;
        std::int32_t dataWritten = 0;
        std::int32_t infoInDataFile = 0;  // 1 at the head of the data file; -1 Excel
        std::int32_t contents = kAsSettingsSay;
        std::int32_t includeSerialNumbers = 0;
        std::int32_t dataFileCount = 0;  // the data files the rows were split into (worker)

        // Also every field above back to a new record's value.
        int Reset() override;
    };

    // A row time as the date formatter takes it.
    struct RowTime {
        std::int64_t seconds = 0;
        bool halfSecond = false;  // set only when the fraction is exactly one half
    };

    // The name proposed when nothing in the description gives one.
    static constexpr char kDefaultName[] = "Default";
    // Item codes searched in the first series' description.
    static constexpr std::int32_t kDescriptionItem = 29;
    static constexpr std::int32_t kSerialNumberItem = 5;

    using NowFunction = std::function<platform::CalTime()>;

    // source is not owned and may be null; with one, every series starts selected.
    explicit CSeriesGroup(LSeriesGroup* source = nullptr);
    virtual ~CSeriesGroup();
    CSeriesGroup(const CSeriesGroup&) = delete;
    CSeriesGroup& operator=(const CSeriesGroup&) = delete;

    // The description tree of series i of the source; null without one.
    virtual CNAryTree* GetHeritageTree(int i) const;

    // One selected entry per series the source has.
    void Rebuild();
    // Out-of-range indexes are ignored.
    void SelectSeries(int i);
    void ClearSelection();
    std::int32_t GetSelectedCount() const { return selectedCount_; }
    bool IsSelected(int i) const;
    int GetSeriesCount() const { return static_cast<int>(series_.size()); }
    LSeriesGroup* GetSource() const { return source_; }

    // From the first series' description: its "Description" entry, else "DeviceNum %s  -
    // ExportDate %s" of its serial number and the local time now, else "Default".
    void DefaultExportName(std::string& text) const;
    // The source group's name when it has one, else the default name.
    std::string ProposedExportName() const;
    // The export dialog in the batch exporter's plain form (CExportDlg::UsePlainForm).
    void SetPlainExportDialog(bool plain) { plainDialog_ = plain; }

    // Tests fix the time the default name is stamped with.
    void SetNowFunction(NowFunction now) { now_ = std::move(now); }

    static RowTime SplitRowTime(double time);

    // The group's own export settings, created with the group (defaults) and filled from
    // the application's by each export entry.
    CExportPreferences& GetSettings() { return *settings_; }
    const CExportPreferences& GetSettings() const { return *settings_; }

    // Text exports of the selected series: the Excel-text and Lotus presets and the user's
    // own settings. An empty path asks the user for one; the show-dialog flag runs the
    // export dialog first. contents: kInfoOnly, kDataOnly or kAsSettingsSay.
    void ExportExcelText(const std::string& path, bool showDialog, bool infoInDataFile,
                         bool minimizedViewer);
    void ExportLotusText(const std::string& path, bool showDialog, bool infoInDataFile,
                         bool minimizedViewer);
    void ExportCustomText(const std::string& path, bool showDialog, bool infoInDataFile,
                          bool minimizedViewer, int contents, bool quiet, bool cancellable,
                          const char* caption);
    // Runs the text worker behind the progress dialog; false when the worker failed (the
    // failure message was shown), true when it ended or was cancelled.
    bool RunTextExport(CExportThreadParam& param, bool cancellable, const char* caption);
    // The text worker on a CExportThreadParam: ends through Finish with 1 on success and 0
    // on failure or cancel, and returns the same.
    static unsigned TextExportThread(CThreadParam* param);

    // The Excel 2.1 worksheet of the selected series, in the worksheet's date and time
    // settings. An empty path asks the user for one; the show-dialog flag runs the export
    // dialog first.
    void ExportExcelFile(const std::string& path, bool showDialog);
    // Runs the worksheet worker behind the progress dialog; false when the worker failed
    // (the failure message was shown), true when it ended or was cancelled.
    bool RunExcelExport(CExportThreadParam& param, bool cancellable, const char* caption);
    // The worksheet worker on a CExportThreadParam: ends through Finish with 1 on success
    // and 0 on failure, refusal or cancel, and returns the same.
    static unsigned ExcelExportThread(CThreadParam* param);

    CExportThreadParam& GetExportParam() { return param_; }
    const CExportThreadParam& GetExportParam() const { return param_; }

    // The dates and times every preset and the worksheet force: month/day/year with "/",
    // a blank, a 24-hour time with ":" and the half second.
    static void ApplyPresetDateTimes(CExportPreferences& settings);

  private:
    // Runs a worker behind the progress dialog, as both runners do.
    bool RunExportWorker(ThreadProc worker, CExportThreadParam& param, bool cancellable,
                         const char* caption);

    enum class TextPreset { ExcelText, Lotus, Custom };
    // The steps the three text entries share; contents, quiet, cancellable and caption
    // count for Custom only.
    void ExportText(TextPreset preset, const std::string& path, bool showDialog,
                    bool infoInDataFile, bool minimizedViewer, int contents, bool quiet,
                    bool cancellable, const char* caption);
    // The export dialog of the kind when asked for, then the file when none was given;
    // false when the user cancelled either.
    bool ChooseExportPath(CExportDlg& dialog, std::int32_t kind, bool showDialog,
                          const std::string& path, const char* extension, const char* filter,
                          std::string& chosen) const;
    // Fills the group with the selected series and the worker's parameters with what every
    // export shares.
    void StartExportParam(LSeriesGroup& exportGroup, const std::string& chosen,
                          const CExportDlg& dialog);
    // The selected series of the source, in its order.
    void BuildExportGroup(LSeriesGroup& group) const;

    CExportThreadParam param_;
    std::unique_ptr<CExportPreferences> settings_;
    std::int32_t selectedCount_ = 0;
    LSeriesGroup* source_ = nullptr;
    std::vector<CSeries> series_;
    NowFunction now_;
    bool plainDialog_ = false;
};

}  // namespace pallix
