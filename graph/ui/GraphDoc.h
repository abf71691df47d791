// One open data file shown as a graph: the file's bytes and image, the graph built from
// the measurements the user chose, and the commands on the whole data set (inserting the
// series of another file, the exports, the printouts of the series information and data).
// The windows showing it register themselves; the document tells them when to draw.
// Several windows may show one document: each frame holds a CGraphDoc of its own, and
// all of them share the data, the graph and the list of windows, which go with the last.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/LoggerDatafile.h"
#include "export/TextPrint.h"

class QWidget;

namespace pallix {

class CSeriesGroup;
class GraphDocView;
class LGView;

class CGraphDoc : public QObject {
    Q_OBJECT
  public:
    // Command ids of the document.
    enum Command : int {
        kExportExcelText = 40006,
        kExportExcelFile = 32852,
        kExportLotus = 40007,
        kExportCustom = 40008,
        kInsertSeries = 32814,
        kPrintInfo = 32839,
        kPrintData = 32838,
    };

    static constexpr char kOpenFailure[] = "Failure Opening Datafile: %s";
    static constexpr char kPageQuestion[] =
        "This print operation will send approximately [%lu] page(s) to your printer.\n\n"
        "Do you wish to continue?";
    static constexpr char kDatafileFilter[] = "Logger Datafiles (*.dtf)|*.dtf|";
    // Merged rows that fill one printed page of data.
    static constexpr int kRowsPerPage = 48;

    // Prints a text file; PrintTextFileWithDialog unless a test replaced it.
    using TextPrinter = std::function<TextPrintResult(const QString& path)>;

    explicit CGraphDoc(QObject* parent = nullptr);
    ~CGraphDoc() override;

    // A document for another window ("New Window"): it shares this one's data file, graph
    // and windows, which live on until the last document sharing them goes.
    std::unique_ptr<CGraphDoc> NewWindowDocument() const;
    // Whether the two show the same data.
    bool SharesDataWith(const CGraphDoc& other) const { return data_ == other.data_; }
    // Destroyed when the last document sharing the data goes, the graph with it.
    QObject* GetDataLifetime() const { return &data_->lifetime; }

    // Reads, parses and lets the user choose the series; false (with the user told why,
    // unless he cancelled) when no graph could be built.
    virtual bool OnOpenDocument(const QString& path);
    // Writes the data file's bytes; every successful save is logged.
    virtual bool OnSaveDocument(const QString& path);
    virtual void DeleteContents();
    virtual void Refresh();
    virtual void ShowViewDetails(bool always);

    void OnExportExcelText();
    void OnExportExcelFile();
    void OnExportLotus();
    void OnExportCustom();
    void OnInsertSeries();
    void OnPrintInfo();
    void OnPrintData();

    // The windows showing the document, not owned.
    void AddView(GraphDocView* view);
    void RemoveView(GraphDocView* view);
    const std::vector<GraphDocView*>& GetViews() const { return data_->views; }
    // Repaints every window but the one given (which may be null).
    void UpdateAllViews(GraphDocView* sender);

    LGView* GetGraph() const { return data_->graph.get(); }
    CLoggerDatafile& GetDatafile() { return data_->datafile; }
    const QString& GetPathName() const { return data_->path; }
    bool IsModified() const { return data_->modified; }
    void SetModifiedFlag(bool modified) { data_->modified = modified; }
    // The window dialogs are owned by; null for none.
    void SetDialogParent(QWidget* parent) { dialogParent_ = parent; }
    void SetTextPrinter(TextPrinter printer) { textPrinter_ = std::move(printer); }

    // The name of a printout's temporary file, before unsafe characters are replaced: the
    // first series' "Description" entry, else its serial number with the time now, else
    // "Default".
    static void MakePrintFileName(CSeriesGroup& group, std::string& text);
    // "View Details - " and the series group's name, else the first series' description;
    // "View Details" when neither has a text.
    static QString ViewDetailsCaption(const LGView& graph);

  private:
    bool OpenDocument(const QString& path);
    void ShowOpenFailure(const QString& path);
    void Message(const QString& text);
    void LogDatafile();
    // Writes the series information (or data) to a temporary file and prints it.
    void PrintSeriesText(bool data);

    // What every window of the document shows.
    struct Data {
        mutable QObject lifetime;
        CLoggerDatafile datafile;
        // Declared after the data file, so it goes first.
        std::unique_ptr<LGView> graph;
        QString path;
        bool modified = false;
        std::vector<GraphDocView*> views;
    };

    std::shared_ptr<Data> data_;
    QWidget* dialogParent_ = nullptr;
    TextPrinter textPrinter_;
};

}  // namespace pallix
