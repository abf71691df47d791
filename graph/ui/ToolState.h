// The mouse and keyboard machine of one graph window: the current tool (zoom, hand,
// crosshair, arrow), the drag in progress, the keys that modify a tool and the window's
// off-screen image of the graph. It zooms, pans, selects and lays out the document's
// graph, and owns none of it. What a drag shows on top of the graph (the rubber band,
// the moving crosshair) is drawn over a copy of the off-screen image, never into it, so
// the next paint of a fresh image takes it away.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>

#include "graph/LGColor.h"

class QCursor;
class QPainter;
class QWidget;

namespace pallix {

class LGPane;
class LGView;

class ToolState {
  public:
    enum Tool : std::int32_t { kToolZoom = 0, kToolHand = 1, kToolCrosshair = 2, kToolArrow = 3 };

    // Questions of IsModifierActive.
    enum Query : int {
        kOnlyVertical = 0,    // Y or Z held: the horizontal range stays
        kOnlyHorizontal = 1,  // X held: the vertical range stays
        kZoomOut = 2,         // Ctrl held or the right button down
        kSpaceHeld = 3,
        kAddToSelection = 4,  // Ctrl held
    };

    // The keys OnKey records, as virtual-key codes.
    enum Key : int {
        kKeyShift = 0x10,
        kKeyControl = 0x11,
        kKeySpace = 0x20,
        kKeyX = 0x58,
        kKeyY = 0x59,
        kKeyZ = 0x5A,
    };

    // The tool cursors.
    enum CursorId : int {
        kCursorOpenHand = 133,
        kCursorZoomNone = 136,
        kCursorClosedHand = 139,
        kCursorZoomIn = 141,
        kCursorZoomOut = 142,
        kCursorZoomInHorizontal = 144,
        kCursorZoomOutHorizontal = 147,
        kCursorClosedHandHorizontal = 149,
        kCursorClosedHandVertical = 152,
        kCursorOpenHandHorizontal = 154,
        kCursorOpenHandVertical = 156,
        kCursorZoomOutVertical = 158,
        kCursorZoomInVertical = 160,
        kCursorCrosshair = 162,
        kCursorArrow = 164,
        kCursorDraggedSeries = 215,
        kCursorNoAction = 219,
        kCursorRubberBand = 301,
    };

    // The window's timers: ids and periods in milliseconds.
    enum TimerId : int {
        kTimerZoomRepeat = 50,
        kTimerPan = 51,
        kTimerPendingRect = 100,
        kTimerHold = 500,
    };
    static constexpr int kZoomRepeatPeriod = 50;
    static constexpr int kPanPeriod = 51;
    static constexpr int kPendingRectPeriod = 100;
    static constexpr int kHoldPeriod = 500;

    // Margins around a laid-out graph and the least room kept for the border panes.
    static constexpr int kScreenMargin = 5;
    static constexpr int kPrintMargin = 30;
    static constexpr int kMinSideBorder = 70;
    static constexpr int kMinTopBottomBorder = 20;

    struct Point {
        std::int16_t x = 0;
        std::int16_t y = 0;
    };
    struct Range {
        double xMin = -1, xMax = 1, yMin = -1, yMax = 1;
    };
    // Ids of the running timers; 0 for one that does not run.
    struct Timers {
        std::int32_t zoomRepeat = 0;
        std::int32_t hold = 0;
        std::int32_t pan = 0;
        std::int32_t pendingRect = 0;
    };
    struct Keys {
        bool ctrl = false;
        bool shift = false;
        bool space = false;
        bool x = false;
        bool z = false;
        bool y = false;
        bool rightButton = false;
    };

    ToolState();
    virtual ~ToolState();
    ToolState(const ToolState&) = delete;
    ToolState& operator=(const ToolState&) = delete;

    // Lays the graph out in the rectangle and draws it on the graph's painter; also used
    // for printing, where the margins are wider and an empty plot is drawn all the same.
    virtual void LayoutAndDraw(QPoint topLeft, QPoint bottomRight);
    // Shows the off-screen image (and what a drag drew over it) on the window painter,
    // drawing the graph into the image first when it is stale or the size changed.
    virtual void Paint(QPoint topLeft, QPoint bottomRight);
    virtual void DrawSelectionHandles();
    virtual void BeginZoom();
    virtual void ClickZoom();
    virtual void ZoomStep();
    virtual void BeginRubberBand();
    virtual void DrawRubberBand();
    virtual void EraseRubberBand();
    virtual void ZoomToRubberBand();
    virtual void BeginCrosshair();
    virtual void CrosshairAtRow(std::int32_t row);
    virtual void TrackCrosshair();
    virtual bool GetCrosshairRow(std::int32_t& row);
    virtual void SelectAtPoint();
    virtual void BeginPan();
    virtual void PanStep();
    virtual void OriginalPlot();
    virtual void SmartScale();
    virtual bool RemoveSelectedSeries();
    virtual bool CanRemoveSeries() const;
    virtual void SetToolMode(std::int32_t tool) { tool_ = tool; }
    virtual bool IsModifierActive(int query) const;
    virtual void OnKey(int virtualKey, bool down);
    virtual void CaptureRanges();
    virtual bool HitTest();
    virtual void Reset();
    virtual void ReleaseBuffers();
    // Chooses the cursor of the tool for the point and returns its id.
    virtual int UpdateCursor();
    virtual void SetCursorById(int id);
    // Binds the window's painter (null unbinds) to the state and to the graph.
    virtual void SetDC(QPainter* dc);

    std::int32_t GetTool() const { return tool_; }
    LGView* GetGraph() const { return graph_; }
    void SetGraph(LGView* graph) { graph_ = graph; }
    LGPane* GetHitPane() const { return hitPane_; }
    // After panes were removed or replaced: nothing under the mouse until the next hit test.
    void ForgetHitPane() { hitPane_ = nullptr; }
    bool IsButtonDown() const { return buttonDown_; }
    void SetButtonDown(bool down) { buttonDown_ = down; }
    Point GetPoint() const { return point_; }
    void SetPoint(int x, int y);
    Point GetPreviousPoint() const { return previous_; }
    const Range& GetCapturedRange() const { return captured_; }
    double GetAnchorX() const { return anchorX_; }
    double GetAnchorY() const { return anchorY_; }
    bool IsImageStale() const { return imageStale_; }
    void SetImageStale() { imageStale_ = true; }
    bool IsRubberBandShown() const { return rubberBandShown_; }
    void SetRubberBandShown(bool shown) { rubberBandShown_ = shown; }
    LGRect GetRubberBand() const { return rubberBand_; }
    bool IsCrosshairPlaced() const { return crosshairPlaced_; }
    double GetCrosshairTime() const { return crosshairTime_; }
    QSize GetImageSize() const { return {imageWidth_, imageHeight_}; }
    const QImage& GetImage() const { return image_; }
    Timers& GetTimers() { return timers_; }
    const Timers& GetTimers() const { return timers_; }
    Keys& GetKeys() { return keys_; }
    const Keys& GetKeys() const { return keys_; }
    // The id of the cursor last chosen.
    int GetCursorId() const { return cursorId_; }
    // The window whose cursor the tool cursors become (not owned); null for none.
    void SetCursorWindow(QWidget* window) { cursorWindow_ = window; }

    // What a drag shows over the image until the image is drawn again.
    bool IsRubberBandOnScreen() const { return bandOnScreen_; }
    bool IsCrosshairOnScreen() const { return crosshairOnScreen_; }

    // The Qt cursor shown for a cursor id.
    static QCursor CursorFor(int id);

  private:
    // The pane the zoom and pan act on: the hit pane, or the graph when that is a series.
    LGPane* ActedOnPane() const;
    void ApplyRange(const Range& range);
    // One pass of the crosshair at a position: at the nearest point's time, or at the
    // given time when from a row.
    void CrosshairPass(Point p, bool atRow, double rowTime);
    void DrawOverlay(QPainter& dc);

    std::int32_t tool_ = kToolArrow;
    bool buttonDown_ = false;
    LGView* graph_ = nullptr;
    LGPane* hitPane_ = nullptr;
    Point point_;
    Point previous_;
    LGRect paneRect_;
    Range captured_;
    double anchorX_ = 0, anchorY_ = 0;
    bool imageStale_ = true;
    bool rubberBandShown_ = false;
    LGRect rubberBand_;
    bool firstRubberBand_ = false;
    bool firstCrosshair_ = false;
    bool crosshairPlaced_ = false;
    double crosshairTime_ = 0;
    int imageWidth_ = 0, imageHeight_ = 0;
    Timers timers_;
    Keys keys_;
    QPainter* windowDc_ = nullptr;
    QWidget* cursorWindow_ = nullptr;
    int cursorId_ = 0;
    QImage image_;
    bool bandOnScreen_ = false;
    bool crosshairOnScreen_ = false;
    // Where the last crosshair pass drew its cursor line.
    int crosshairLineX_ = 0;
};

}  // namespace pallix
