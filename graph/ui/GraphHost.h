// What the graph documents and windows need of the application around them: the readout
// log, the details panel, the state the main frame keeps for all graph windows (the
// current tool, the series being dragged between windows, the last graph window) and the
// plug-in applets. Pallix installs its own; until then, and in tests, a plain host keeps
// the shared state and does nothing else.
#pragma once

#include <functional>
#include <string>

namespace pallix {

class CGraphDoc;
class CReadoutJotbook;
class LGSeries;
class LGView;

class GraphHost {
  public:
    virtual ~GraphHost() = default;

    // The application's log-next-open flag, set while it opens a file an applet handed
    // back; reading it clears it.
    virtual bool TakeLogNextOpen() {
        const bool set = logNextOpen_;
        logNextOpen_ = false;
        return set;
    }
    void SetLogNextOpen(bool set) { logNextOpen_ = set; }
    // Tells the user why a data file could not be read, by its device error code.
    virtual void ShowLoggerError(int code) {}
    // Adds a record to the readout log and its bar.
    virtual void AddReadoutLogEntry(const CReadoutJotbook& record) {}
    // Refills the details panel from a graph when it shows another one, or always when
    // told to; nothing while there is no panel.
    virtual void ShowViewDetails(LGView* graph, bool always) {}
    // Shows a merged row in the details panel.
    virtual void ShowDetailsRow(LGView* graph, int row) {}
    // Sets the details panel's caption (UTF-8); nothing while there is no panel.
    virtual void SetDetailsCaption(const std::string& caption) {}

    // One tool for every graph window: 0 zoom, 1 hand, 2 crosshair, 3 arrow.
    virtual int GetCurrentTool() const { return tool_; }
    virtual void SetCurrentTool(int tool) { tool_ = tool; }
    // The series being dragged out of a window, and that window; null when none.
    virtual LGSeries* GetDraggedSeries() const { return dragged_; }
    virtual const void* GetDragSource() const { return dragSource_; }
    virtual void SetDraggedSeries(LGSeries* series, const void* source) {
        dragged_ = series;
        dragSource_ = source;
    }
    virtual const void* GetLastGraphWindow() const { return lastWindow_; }
    virtual void SetLastGraphWindow(const void* window) { lastWindow_ = window; }

    // Plug-in applets offered while a graph window is active: their menu texts in order,
    // and starting the k-th.
    virtual int GetAppletCount() const { return 0; }
    virtual std::string GetAppletMenuText(int k) const { return {}; }
    virtual void RunApplet(int k) {}

    // Another window on a document ("New Window"); nothing until the application says how
    // it frames one.
    using NewWindowHandler = std::function<void(CGraphDoc& doc)>;
    void SetNewWindowHandler(NewWindowHandler handler) { newWindow_ = std::move(handler); }
    void OpenNewWindow(CGraphDoc& doc) {
        if (newWindow_) newWindow_(doc);
    }

  private:
    bool logNextOpen_ = false;
    int tool_ = 3;
    LGSeries* dragged_ = nullptr;
    const void* dragSource_ = nullptr;
    const void* lastWindow_ = nullptr;
    NewWindowHandler newWindow_;
};

// The host in force; a plain one unless someone installed another (not owned). Used on
// the window thread only.
GraphHost& CurrentGraphHost();
void SetCurrentGraphHost(GraphHost* host);

}  // namespace pallix
