/*
 * Sizes and paints the legend from the series the view holds at that moment. Both size getters
 * measure afresh on each call, so a changed name, font or crosshair shows up without any
 * notification. Draw places everything from rect_ and does not read the measured size. The row
 * height and margins are therefore worked out separately in Measure and in Draw, and must be
 * changed together.
 */
#include "graph/LGLegend.h"

#include <QPainter>
#include <algorithm>

#include "graph/AxisScaling.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"

namespace pallix {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// A missing view or group gives an empty list, which Draw takes as nothing to paint.
std::vector<LGSeries*> SeriesOf(const LGView* view) {
    std::vector<LGSeries*> out;
    LSeriesGroup* group = view ? view->GetSeriesGroup() : nullptr;
    if (!group) return out;
    for (int i = 0; i < group->GetCount(); ++i) out.push_back(group->GetSeries(i));
    return out;
}

// False when the series has no point at its crosshair index; the point's time is dropped.
bool CrosshairValue(const LGSeries& s, double& value) {
    double t = 0;
    return s.GetPoint(s.GetCrosshairIndex(), t, value);
}

}  // namespace

LGLegend::LGLegend() {
    side_ = kSideRight;
    height_ = 40;
    width_ = 150;
    color_ = LGColor::Black();
}

int LGLegend::GetWidth() const {
    if (hidden_ || suspended_) return 0;
    Measure();
    return measuredWidth_;
}

int LGLegend::GetHeight() const {
    if (hidden_ || suspended_) return 0;
    Measure();
    return measuredHeight_;
}

void LGLegend::Measure() const {
    // Text has no extent without a painter, so the nominal size stands in.
    if (!dc_) {
        measuredWidth_ = width_;
        measuredHeight_ = height_;
        return;
    }
    int w = GetTextWidth(NameText());
    int h = GetTextHeight(NameText());
    const bool crosshair = view_ && view_->HasCrosshair();
    if (crosshair) {
        const QString time = Text(FormatFullTimeFraction(view_->GetCrosshairTime()));
        w = std::max(w, GetTextWidth(time));
        h = std::max(h, GetTextHeight(time));
    }
    const auto series = SeriesOf(view_);
    for (LGSeries* s : series) {
        const QString name = s->NameText();
        h = std::max(h, GetTextHeight(name));
        // The 12 is the marker column in front of the text, and the 24 added at the end is a
        // margin of 12 on each side: a name 80 wide asks for 80 + 12 + 24 = 116.
        w = std::max(w, GetTextWidth(name) + 12);
        double v = 0;
        if (s->GetShowCrosshair() && CrosshairValue(*s, v)) {
            const QString value = Text(FormatNumber(v));
            h = std::max(h, GetTextHeight(value));
            w = std::max(w, GetTextWidth(value) + 12);
        }
    }
    // As tall as the box Draw makes, with the crosshair time hanging below its edge.
    const int rows = static_cast<int>(series.size()) * (crosshair ? 2 : 1);
    const int h1 = GetTextHeight(QStringLiteral("filler"));
    // Three series with a crosshair and text 14 high: 6 * 14 + 31 + 7 = 122.
    const int box = rows * h1 + 31 + (crosshair ? (h1 + 1) / 2 : 0);
    // Limited before the cast, since a larger sum would wrap in 16 bits.
    measuredWidth_ = static_cast<std::int16_t>(std::min(w + 24, 32767));
    measuredHeight_ = static_cast<std::int16_t>(std::min(std::max(h + 24, box), 32767));
}

void LGLegend::Draw() {
    const auto series = SeriesOf(view_);
    // An empty list also covers a null view, which is dereferenced from here on.
    if (hidden_ || suspended_ || !dc_ || series.empty()) return;
    const bool crosshair = view_->HasCrosshair();
    const int r = crosshair ? 2 : 1;
    const int h1 = GetTextHeight(QStringLiteral("filler"));
    const int dx = rect_.DirectionX(), dy = rect_.DirectionY();
    const int n = static_cast<int>(series.size());
    const int boxLeft = rect_.left + 6 * dx, boxRight = rect_.right - 6 * dx;
    const int boxTop = rect_.top + 6 * dy, boxBottom = rect_.top + (n * r * h1 + 30) * dy;
    const QPen pen = dc_->pen();
    const QBrush brush = dc_->brush();
    // The corners are put in order because the rectangle may run upward or leftward.
    const QRect box(QPoint(std::min(boxLeft, boxRight), std::min(boxTop, boxBottom)),
                    QPoint(std::max(boxLeft, boxRight), std::max(boxTop, boxBottom)));
    if (frame_) {
        dc_->setPen(QPen(ToQColor(color_), 1));
        dc_->setBrush(Qt::white);
        dc_->drawRect(box);
    }
    const auto inColour = [&](LGColor c) { dc_->setPen(QPen(ToQColor(c), 1)); };
    const auto centredOn = [&](const QString& text, int y) {
        const int w = GetTextWidth(text), h = GetTextHeight(text);
        const int cx = (boxLeft + boxRight) / 2;
        // Like a caption: the frame gives way to the text.
        if (frame_) dc_->fillRect(QRect(cx - w / 2 - 2, y - h / 2, w + 4, h), Qt::white);
        DrawStyledText(cx - w / 2 * dx, y - h / 2 * dy, text, 0);
    };
    if (name_.GetLength() > 0) {
        inColour(color_);
        centredOn(NameText(), boxTop);
    }
    // On the other sides only the frame, name and crosshair time are drawn.
    if (side_ == kSideLeft || side_ == kSideRight) {
        const int x = rect_.left + 12 * dx;
        for (int i = 0; i < n; ++i) {
            LGSeries& s = *series[static_cast<std::size_t>(i)];
            const LGColor c = seriesColors_ ? s.GetColor() : color_;
            const QString name = s.NameText();
            const int th = GetTextHeight(name);
            const int d = r * th;
            // The centre of the series' name line. With text 14 high and a crosshair, rows are 28
            // apart, so the second name is centred 52 from the top and its value starts 7 further
            // on.
            const int y = rect_.top + (24 + d * i) * dy;
            // The pen colours the text as well, as DrawStyledText reads its colour from there.
            dc_->setPen(QPen(ToQColor(c), 1));
            dc_->setBrush(QBrush(ToQColor(c)));
            if (s.GetShowMarkers())
                DrawPointShape(x + 5 * dx, y, s.GetMarkerShape(), 3);
            else if (s.GetShowLines())
                dc_->drawLine(x, y, x + 10 * dx, y);
            DrawStyledText(x + 12 * dx, y - th / 2 * dy, name, 0);
            if (crosshair) {
                double v = 0;
                // The dots stay when there is no value to show; parentheses mark a series that is
                // highlighted but shows no crosshair.
                QString second = QStringLiteral("...");
                if (s.GetShowCrosshair() && CrosshairValue(s, v))
                    second = Text(FormatNumber(v));
                else if (s.GetShowHighlight() && CrosshairValue(s, v))
                    second = QStringLiteral("(%1)").arg(Text(FormatNumber(v)));
                DrawStyledText(x + 12 * dx, y + (d / 2 - th / 2) * dy, second, 0);
            }
            if (s.IsSelected()) {
                const int uy = y + th / 2 * dy;
                dc_->drawLine(x + 12 * dx, uy, x + (12 + GetTextWidth(name)) * dx, uy);
            }
        }
    }
    if (crosshair) {
        // The pen still has the last series' colour here.
        inColour(color_);
        centredOn(Text(FormatFullTimeFraction(view_->GetCrosshairTime())), boxBottom);
    }
    dc_->setPen(pen);
    dc_->setBrush(brush);
}

}  // namespace pallix
