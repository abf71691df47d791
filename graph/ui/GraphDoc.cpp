/*
 * Carries a logger file from disk to a graph and on to its windows, exports and printouts. Opening
 * reads the datafile, lets the user choose measurements, builds the graph and then has Refresh
 * update the details panel and the views; inserting adds series of a second file to the same
 * graph. The datafile, graph, path, views and modified flag sit in one shared Data block, so
 * documents made by NewWindowDocument see each other's changes. Exports and printouts wrap the
 * graph's series group in a short-lived CSeriesGroup and do nothing without a graph.
 */
#include "graph/ui/GraphDoc.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "datamodel/MeasArray.h"
#include "datamodel/NAryTree.h"
#include "datamodel/ReadoutJotbook.h"
#include "datamodel/SeriesHeritageData.h"
#include "export/SeriesGroup.h"
#include "graph/GraphBuilders.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "graph/ui/GraphDocView.h"
#include "graph/ui/GraphHost.h"
#include "graph/ui/SelectSeriesDlg.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/WaitCursor.h"
#include "platform/qt/Windows1252.h"
#include "services/FileOpenSaveDlg.h"

namespace pallix {

namespace {

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The file closed when the scope is left.
struct FileCloser {
    // unique_ptr does not call this for a null handle, so a failed fopen needs no special care.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The value text of the first entry of the first series' description with the item code.
std::string FirstSeriesItemText(LSeriesGroup& group, std::int32_t itemCode) {
    LGSeries* first = group.GetSeries(0);
    CNAryTree* tree = first ? first->GetHeritageTree() : nullptr;
    if (!tree) return {};
    const CSeriesHeritageData pattern(0, itemCode, 0, 0, nullptr, 0, nullptr, 0,
                                      CSeriesHeritageData::kMatchItemCode);
    // The walk's position is kept in the tree, so it is put back to the start before each search.
    tree->StartWalk();
    while (CNAryNode* node = tree->NextNode())
        if (node->GetValue().MatchesPattern(pattern)) return node->GetValue().GetValueText();
    return {};
}

bool AnySeriesShowsMarkers(LSeriesGroup& group) {
    for (int i = 0; i < group.GetCount(); ++i)
        if (LGSeries* series = group.GetSeries(i); series && series->GetShowMarkers()) return true;
    return false;
}

// The user picks the measurements; an array in which nothing is picked starts with its
// first entry ticked. A file whose times are shown with an offset from UTC always asks,
// for that offset. True to go on, false when the user cancelled.
bool ChooseMeasurements(const QString& path, MeasArray& array, LoggerFile* image, QWidget* parent) {
    if (array.GetCount() > 0 && array.CountShown() == 0) array[0].shown = 1;
    TaggedTimeOffsets offsets;
    const bool offset =
        image && image->GetTimeOffsets(offsets.storedOffsetMinutes, offsets.storedLocalZoneMinutes,
                                       offsets.point0Utc);
    if (array.GetCount() < 2 && !offset) return true;
    CSelectSeriesDlg dialog(path, &array, parent);
    if (offset) dialog.SetTaggedFile(&offsets);
    if (dialog.DoModal() != CSelectSeriesDlg::kIdOk) return false;
    // The offsets go back into the image before the callers build series from it.
    if (offset) image->SetTimeOffsets(offsets.storedOffsetMinutes, offsets.storedLocalZoneMinutes);
    return true;
}

}  // namespace

CGraphDoc::CGraphDoc(QObject* parent) : QObject(parent), data_(std::make_shared<Data>()) {
    // dialogParent_ is read when printing starts, so a parent set later is the one used.
    textPrinter_ = [this](const QString& path) {
        return PrintTextFileWithDialog(path, dialogParent_);
    };
}

CGraphDoc::~CGraphDoc() = default;

std::unique_ptr<CGraphDoc> CGraphDoc::NewWindowDocument() const {
    auto doc = std::make_unique<CGraphDoc>();
    // Shares the block rather than copying it: both documents hold the same graph and view list,
    // and the block lives until the last of them goes.
    doc->data_ = data_;
    doc->dialogParent_ = dialogParent_;
    return doc;
}

void CGraphDoc::Message(const QString& text) {
    platform::CurrentUi().MessageBox(dialogParent_, text, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

void CGraphDoc::ShowOpenFailure(const QString& path) {
    Message(QString::fromLatin1(kOpenFailure).replace(QLatin1String("%s"), path));
}

void CGraphDoc::LogDatafile() {
    CReadoutJotbook record;
    data_->datafile.FillReadoutRecord(record, false);
    // A file whose times cannot be logged leaves the record empty: nothing to add.
    if (data_->datafile.IsParsed()) CurrentGraphHost().AddReadoutLogEntry(record);
}

// Each failure returns false with the modified flag cleared. The former graph stays in place until
// a new one is complete, so a failure before that point leaves the windows with what they showed.
bool CGraphDoc::OnOpenDocument(const QString& path) {
    // The flag belongs to this open, whether or not it succeeds.
    const bool logThisOpen = CurrentGraphHost().TakeLogNextOpen();
    // Kept for comparison only, since the graph it points to is deleted once a new one is stored.
    LGView* const previous = data_->graph.get();
    const QString previousPath = data_->path;
    try {
        DeleteContents();
        FilePtr file(std::fopen(NativePath(path).c_str(), "rb"));
        // Taken at once, since later calls may change errno; it counts only when the open failed.
        int error = errno;
        struct stat status {};
        // Opening a directory for reading can succeed on POSIX systems, so the type is checked on
        // the open handle. A directory is reported as EISDIR, anything else that is not a regular
        // file as EINVAL.
        if (file && (::fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode))) {
            error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            file.reset();
        }
        if (!file) {
            Message(
                QStringLiteral("Cannot open the file %1.\n\n%2").arg(path, SystemReason(error)));
            data_->modified = false;
            return false;
        }
        // Only a read error ends here; a file that was read but not understood is dealt with by
        // the IsParsed test below.
        if (!data_->datafile.OpenFile(file.get(), NativePath(path)) && std::ferror(file.get())) {
            Message(QStringLiteral("Cannot read the file %1.\n\n%2").arg(path, SystemReason(EIO)));
            DeleteContents();
            data_->modified = false;
            return false;
        }
        file.reset();

        if (!data_->datafile.IsParsed()) {
            if (const int code = data_->datafile.GetParseError(); code == 0)
                ShowOpenFailure(path);
            else
                CurrentGraphHost().ShowLoggerError(code);
            DeleteContents();
            data_->modified = false;
            return false;
        }

        if (logThisOpen) LogDatafile();

        LoggerFile* image = data_->datafile.GetLoggerFile();
        // What the file lost in reading (its notes, say) is told, and the rest shown.
        if (const int warning = image ? image->GetOpenWarning() : 0; warning != 0)
            CurrentGraphHost().ShowLoggerError(warning);
        std::unique_ptr<MeasArray> array = image ? BuildMeasArray(*image) : nullptr;
        if (!array || array->GetCount() == 0) {
            ShowOpenFailure(path);
            DeleteContents();
            data_->modified = false;
            return false;
        }
        if (!ChooseMeasurements(path, *array, image, dialogParent_)) {
            data_->modified = false;
            return false;
        }

        platform::WaitCursor wait;
        // Built into a local, so a null result or an exception does not touch the graph on
        // display.
        std::unique_ptr<LGView> graph = BuildGraphView(*image, *array);
        if (!graph || !graph->GetSeriesGroup()) {
            // Every enabled measurement gives a series, so this is no choice of the user's.
            ShowOpenFailure(path);
            DeleteContents();
            data_->modified = false;
            return false;
        }
        data_->graph = std::move(graph);
        data_->path = path;
        // One series with markers is enough to switch them on in all the views.
        const bool markers = AnySeriesShowsMarkers(*data_->graph->GetSeriesGroup());
        // A copy, so that a view added or removed during the calls does not upset the loop.
        const std::vector<GraphDocView*> views = data_->views;
        for (GraphDocView* view : views) {
            view->SetMarkAllPoints(markers);
            view->DrawOnce();
        }
        Refresh();
        data_->modified = false;
        return true;
    } catch (...) {
        ShowOpenFailure(path);
        DeleteContents();
        // A graph this open built must not outlive its failure.
        if (data_->graph.get() != previous) {
            // The old graph was alive while the new one was built, so differing addresses mean the
            // new one was stored. It is dropped and the old path returns; the old graph itself is
            // already gone, which leaves the document without one.
            data_->graph.reset();
            data_->path = previousPath;
        }
        data_->modified = false;
        return false;
    }
}

bool CGraphDoc::OnSaveDocument(const QString& path) {
    data_->modified = false;
    const bool saved = data_->datafile.SaveAs(NativePath(path));
    if (saved) {
        data_->path = path;
        LogDatafile();
    } else {
        Message(QStringLiteral("Cannot save the file %1.").arg(path));
    }
    data_->modified = false;
    return saved;
}

// Clears the datafile alone; graph, path and views stay, which lets the windows go on showing the
// former graph while a new file is read.
void CGraphDoc::DeleteContents() { data_->datafile.Clear(); }

void CGraphDoc::Refresh() {
    ShowViewDetails(true);
    UpdateAllViews(nullptr);
}

// In DetailsPanelHost, false leaves a panel that already shows this graph as it is, while true
// fills it again after the graph has changed.
void CGraphDoc::ShowViewDetails(bool always) {
    if (!data_->graph || !data_->graph->GetSeriesGroup()) return;
    CurrentGraphHost().ShowViewDetails(data_->graph.get(), always);
}

// Three sources are tried in turn: the group's name, the description item of the first series,
// then the bare caption. A group named "Boiler" gives "View Details - Boiler". The title is held
// as Windows-1252 bytes and converted last.
QString CGraphDoc::ViewDetailsCaption(const LGView& graph) {
    LSeriesGroup* group = graph.GetSeriesGroup();
    std::string title;
    if (group) {
        const char* name = group->GetName();
        title = name ? name : "";
        if (title.empty()) title = FirstSeriesItemText(*group, CSeriesGroup::kDescriptionItem);
    }
    if (title.empty()) return QStringLiteral("View Details");
    return QStringLiteral("View Details - ") + platform::FromWindows1252(title);
}

void CGraphDoc::AddView(GraphDocView* view) {
    if (view && std::find(data_->views.begin(), data_->views.end(), view) == data_->views.end())
        data_->views.push_back(view);
}

void CGraphDoc::RemoveView(GraphDocView* view) {
    data_->views.erase(std::remove(data_->views.begin(), data_->views.end(), view),
                       data_->views.end());
}

void CGraphDoc::UpdateAllViews(GraphDocView* sender) {
    const std::vector<GraphDocView*> views = data_->views;
    for (GraphDocView* view : views)
        if (view != sender) view->UpdateView();
}

void CGraphDoc::OnExportExcelText() {
    if (!data_->graph) return;
    CSeriesGroup group(data_->graph->GetSeriesGroup());
    group.ExportExcelText({}, true, false, false);
}

void CGraphDoc::OnExportExcelFile() {
    if (!data_->graph) return;
    CSeriesGroup group(data_->graph->GetSeriesGroup());
    group.ExportExcelFile({}, true);
}

void CGraphDoc::OnExportLotus() {
    if (!data_->graph) return;
    CSeriesGroup group(data_->graph->GetSeriesGroup());
    group.ExportLotusText({}, true, false, false);
}

void CGraphDoc::OnExportCustom() {
    if (!data_->graph) return;
    CSeriesGroup group(data_->graph->GetSeriesGroup());
    group.ExportCustomText({}, true, false, false, CSeriesGroup::CExportThreadParam::kAsSettingsSay,
                           false, true, nullptr);
}

// Reads the second file into a datafile of its own, so the document's datafile and path stay those
// of the opened file. The series join the existing graph in place, with no new graph to bind.
void CGraphDoc::OnInsertSeries() {
    if (!data_->graph) return;
    QString path;
    if (!DoFileOpenSaveDialog(true, path, QStringLiteral("dtf"),
                              QString::fromLatin1(kDatafileFilter), false, true, kFolderData)) {
        data_->modified = false;
        return;
    }
    CLoggerDatafile datafile;
    try {
        datafile.OpenPath(NativePath(path));
    } catch (const CDfException& e) {
        Message(QString::fromLatin1(e.what()));
        data_->modified = false;
        return;
    }
    LoggerFile* image = datafile.IsParsed() ? datafile.GetLoggerFile() : nullptr;
    std::unique_ptr<MeasArray> array = image ? BuildMeasArray(*image) : nullptr;
    if (!array || array->GetCount() == 0 ||
        !ChooseMeasurements(path, *array, image, dialogParent_)) {
        data_->modified = false;
        return;
    }
    AddSeriesToView(*image, *array, *data_->graph);
    array.reset();
    data_->modified = false;
    // The new series may lie outside the present axes, so the scale is worked out again before the
    // views redraw.
    data_->graph->AutoScale();
    const std::vector<GraphDocView*> views = data_->views;
    for (GraphDocView* view : views) view->MarkForRedraw();
    Refresh();
}

void CGraphDoc::MakePrintFileName(CSeriesGroup& group, std::string& text) {
    group.DefaultExportName(text);
}

void CGraphDoc::OnPrintInfo() { PrintSeriesText(false); }

void CGraphDoc::OnPrintData() { PrintSeriesText(true); }

// Both printouts take the same path: the export writes a text file in the temporary folder, then
// textPrinter_ is given that file. Only data printing asks first, since its length grows with the
// rows.
void CGraphDoc::PrintSeriesText(bool data) {
    if (!data_->graph || !data_->graph->GetSeriesGroup()) return;
    CSeriesGroup group(data_->graph->GetSeriesGroup());
    const QString folder = QDir::tempPath();

    if (data) {
        // Integer division drops the remainder and the added one covers it: two and a half times
        // kRowsPerPage rows give 3 pages.
        const unsigned long pages =
            static_cast<unsigned long>(data_->graph->GetSeriesGroup()->GetRowCount()) /
                kRowsPerPage +
            1;
        const QString question = QString::fromLatin1(kPageQuestion)
                                     .replace(QLatin1String("%lu"), QString::number(pages));
        if (platform::CurrentUi().MessageBox(dialogParent_, question,
                                             QGuiApplication::applicationDisplayName(),
                                             platform::MessageButtons::YesNo,
                                             platform::MessageIcon::Warning) != platform::kIdYes)
            return;
    }

    std::string name;
    MakePrintFileName(group, name);
    QString fileName = platform::FromWindows1252(name);
    // The name comes from the group and has to serve as a single file name, so it is cleaned
    // before the folder is put in front.
    SanitizeFileName(fileName);
    const QString path = QDir(folder).filePath(fileName + QStringLiteral(".txt"));

    if (data)
        group.ExportCustomText(NativePath(path), false, false, true,
                               CSeriesGroup::CExportThreadParam::kDataOnly, true, false,
                               "Print Data");
    else
        group.ExportCustomText(NativePath(path), false, true, true,
                               CSeriesGroup::CExportThreadParam::kInfoOnly, true, false,
                               "Print Info");

    const TextPrintResult result = textPrinter_(path);
    if (const QString failure = TextPrintFailureText(result, path); !failure.isEmpty())
        Message(failure);
}

}  // namespace pallix
