// The applets' range slider: one track with two thumbs choosing a sub-range of an integer
// scale, thumb A the upper value and thumb B the lower one, kept a least separation apart.
// It draws itself whole from an off-screen image and is dragged with the left button.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

// Declares a widget that holds two integers on a scale beside the pixel geometry that goes with
// them, and reports changes through plain callbacks. The getters return stored fields, so reading
// one neither recomputes nor redraws anything. The values and the look are changed through the
// setters, while the positions and rectangles have getters but no public setter. A drag can also
// come in through the public mouse methods, its state held between calls in two flags.
class QPainter;

namespace pallix::applets {

// The enum is unscoped, so both names are usable straight from the namespace. Its zero value is
// rtoHorizontal, while a new slider starts with rtoVertical.
enum TrtOrientation { rtoHorizontal, rtoVertical };

// A rectangle as the slider computes it: its top may lie below its bottom.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Compares the four edges as stored, without putting them in order first: {0, 10, 5, 0} and
    // {0, 0, 5, 10} span the same area yet are unequal.
    bool operator==(const TRect&) const = default;
};

// The class has no Q_OBJECT and so no signals of its own; listeners assign the two std::function
// members instead, which leaves one listener for each thumb.
class TRangeTrack : public QWidget {
  public:
    using ChangedValueEvent = std::function<void(QObject* sender, int newValue)>;

    explicit TRangeTrack(QWidget* parent = nullptr);
    ~TRangeTrack() override;

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    TrtOrientation Orientation() const { return orientation_; }
    // Returns a reference to the member, which changes with the next picture and ends with the
    // widget. Copy it to keep it; QImage shares its pixels, so the copy is cheap.
    const QImage& BackBitmap() const { return backBitmap_; }
    QColor BackColor() const { return backColor_; }
    bool BackBorder() const { return backBorder_; }
    QColor TrackColor() const { return trackColor_; }
    QColor HiliteColor() const { return hiliteColor_; }
    bool TrackPositionColor() const { return trackPositionColor_; }
    bool TrackBorder() const { return trackBorder_; }
    QColor BorderColor() const { return borderColor_; }
    bool ThumbBorder() const { return thumbBorder_; }
    int ThumbWidth() const { return thumbWidth_; }
    int ThumbHeight() const { return thumbHeight_; }
    int TrackHeight() const { return trackHeight_; }
    bool ShowCaption() const { return showCaption_; }
    QColor CaptionColor() const { return captionColor_; }
    bool CaptionBold() const { return captionBold_; }
    QString Version() const { return QStringLiteral("1.03.00"); }
    int MinSeparation() const { return minSeparation_; }
    bool AllowBump() const { return allowBump_; }
    bool HiliteBetweenThumbs() const { return hiliteBetweenThumbs_; }
    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }
    int ValueA() const { return valueA_; }
    QColor ThumbColorA() const { return thumbColorA_; }
    const QString& CaptionTextA() const { return captionTextA_; }
    int ValueB() const { return valueB_; }
    QColor ThumbColorB() const { return thumbColorB_; }
    const QString& CaptionTextB() const { return captionTextB_; }

    void SetMinimum(int value);
    void SetMaximum(int value);
    void SetOrientation(TrtOrientation value);
    void SetBackBitmap(const QImage& value);
    void SetBackColor(const QColor& value);
    void SetBackBorder(bool value);
    void SetTrackColor(const QColor& value);
    void SetHiliteColor(const QColor& value);
    void SetTrackPositionColor(bool value);
    void SetTrackBorder(bool value);
    void SetBorderColor(const QColor& value);
    void SetThumbBorder(bool value);
    void SetThumbWidth(int value);
    void SetThumbHeight(int value);
    void SetTrackHeight(int value);
    void SetShowCaption(bool value);
    void SetCaptionColor(const QColor& value);
    void SetCaptionBold(bool value);
    // Drops its argument, since Version() returns a literal: reading back after a call gives the
    // same text as before.
    void SetVersion(const QString&) {}
    void SetMinSeparation(int value);
    // Stores the flag and nothing else. No thumb moves and no repaint is asked for, so it counts
    // from the next time allowBump_ is read.
    void SetAllowBump(bool value) { allowBump_ = value; }
    void SetHiliteBetwenThumbs(bool value);
    void SetSelStart(int value);
    void SetSelEnd(int value);
    void SetValueA(int value);
    void SetThumbColorA(const QColor& value);
    void SetCaptionTextA(const QString& value);
    void SetValueB(int value);
    void SetThumbColorB(const QColor& value);
    void SetCaptionTextB(const QString& value);

    // Raised with the value asked for by every accepted assignment, and with the stored
    // value after each drag step.
    ChangedValueEvent onChangedValueA;
    // Both callbacks start empty, and calling an empty std::function throws
    // std::bad_function_call, so the code raising them has to test them first.
    ChangedValueEvent onChangedValueB;

    // The geometry as last computed: pixel coordinates along the axis.
    int MinPos() const { return minPos_; }
    int MaxPos() const { return maxPos_; }
    int PositionA() const { return positionA_; }
    int PositionB() const { return positionB_; }
    TRect TrackRect() const { return trackRect_; }
    TRect HiliteRect() const { return hiliteRect_; }
    TRect ThumbRectA() const { return thumbRectA_; }
    TRect ThumbRectB() const { return thumbRectB_; }
    bool DraggingA() const { return draggingA_; }
    bool DraggingB() const { return draggingB_; }

    // Values and positions are both whole numbers, so going to a position and back can lose the
    // value. On a track 50 pixels long, the 101 values of the default scale have to share 51
    // positions.
    int ValToPos(int value) const;
    int PosToVal(int position) const;

    void MouseDown(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void MouseMove(Qt::MouseButtons shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void SetThumbMinMax();
    // Pixels between the ends of the track; none on a control too short for its thumbs.
    int TrackLength() const;
    void UpdatePositionA();
    void UpdatePositionB();
    void UpdateValueA();
    void UpdateValueB();
    void SetThumbRectA();
    void SetThumbRectB();
    void SetTrackRect();
    void SetHiliteRect();
    void SetAllRects();
    // What every accepted assignment does once the rules have chosen the stored value.
    void StoreA(int stored, int asked);
    // The arguments are both ints, so swapping them compiles unnoticed. The first is what ValueB()
    // returns afterwards, the second what the listener is told; they differ when a rule has
    // altered the request.
    void StoreB(int stored, int asked);
    void KeepInScaleFromBelow();
    void KeepInScaleFromAbove();
    void BackBitmapChanged();
    void doChangedValueA(int value);
    void doChangedValueB(int value);

    void Paint();
    void DrawBackground(QPainter& canvas);
    void DrawBackBitmap(QPainter& canvas);
    void DrawTrack(QPainter& canvas);
    void DrawThumbA(QPainter& canvas);
    void DrawThumbB(QPainter& canvas);
    void DrawThumb(QPainter& canvas, const TRect& rect, const QColor& colour);
    void WriteCaption(QPainter& canvas, const TRect& rect, const QString& text);

    int minimum_ = 0;
    int maximum_ = 100;
    TrtOrientation orientation_ = rtoVertical;
    // Null until a picture is set, with width and height 0. Code that steps across the widget by
    // its size must test for that, as a step of 0 gets nowhere.
    QImage backBitmap_;
    QColor backColor_{192, 192, 192};
    bool backBorder_ = false;
    QColor trackColor_{128, 128, 128};
    // Starts equal to trackColor_, so the highlighted stretch has no colour of its own until one
    // of the two is changed.
    QColor hiliteColor_{128, 128, 128};
    bool trackPositionColor_ = false;
    bool trackBorder_ = true;
    QColor borderColor_{Qt::black};
    bool thumbBorder_ = false;
    int thumbWidth_ = 20;
    int thumbHeight_ = 16;
    int trackHeight_ = 6;
    bool showCaption_ = true;
    QColor captionColor_{Qt::black};
    bool captionBold_ = false;
    // In steps of 0 the rule asks for no gap, so both thumbs may hold the same value.
    int minSeparation_ = 0;
    bool allowBump_ = false;
    bool hiliteBetweenThumbs_ = true;
    int selStart_ = 0;
    int selEnd_ = 0;
    // Initialisers bypass the setters and their rules, so the defaults must agree by themselves:
    // minimum_ 0, valueB_ 25, valueA_ 75, maximum_ 100, in rising order.
    int valueA_ = 75;
    QColor thumbColorA_{192, 192, 192};
    // Spelled out to match valueA_; a different default there needs the same change here.
    QString captionTextA_ = QStringLiteral("75");
    int valueB_ = 25;
    QColor thumbColorB_{192, 192, 192};
    QString captionTextB_ = QStringLiteral("25");

    // From here on the geometry is derived from the widget's size, scale and values. It goes stale
    // when one of them changes and has to be computed again before drawing or hit testing.
    int minPos_ = 0;
    int maxPos_ = 0;
    int positionA_ = 0;
    int positionB_ = 0;
    TRect trackRect_;
    TRect hiliteRect_;
    TRect thumbRectA_;
    TRect thumbRectB_;
    // Nothing in the types stops both flags from being true at once, so the code that sets them
    // has to keep a drag to one thumb.
    bool draggingA_ = false;
    bool draggingB_ = false;
};

}  // namespace pallix::applets
