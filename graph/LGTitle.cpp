/*
 * Draws one line of text along its side of the plot; a new text or painter leads back to Measure,
 * so the size the layout reads follows both.
 */
#include "graph/LGTitle.h"

#include "graph/TextStyle.h"

namespace pallix {

namespace {
constexpr int kTitlePoints = 12;
}  // namespace

LGTitle::LGTitle(std::uint16_t side, const char* text) {
    SetSide(side);
    SetName(text);
}

void LGTitle::SetDefaultFont() {
    SetFont(GraphFont(dc_, kTitlePoints));
}

void LGTitle::Measure() {
    // Text on the left or right is drawn vertically, so its height is also the width it takes up
    // there; storing it in both fields suits whichever side applies.
    const int h = GetTextHeight(NameText());
    height_ = static_cast<std::int16_t>(h);
    width_ = static_cast<std::int16_t>(h);
}

void LGTitle::SetName(const char* name) {
    LGBorderPane::SetName(name);
    Measure();
}

void LGTitle::SetDC(QPainter* dc) {
    LGBorderPane::SetDC(dc);
    Measure();
}

void LGTitle::Draw() {
    if (hidden_ || suspended_ || !dc_) return;
    SelectPenAndBrush(color_);
    const int h = GetTextHeight(NameText());
    const int dx = rect_.DirectionX();
    // The strip is h wide, counted from the outer edge, with dx giving the direction inwards.
    if (side_ == kSideLeft) {
        DrawTextVertical(NameText(), {rect_.top, rect_.left, rect_.bottom,
                                      static_cast<std::int16_t>(rect_.left + h * dx)});
    } else if (side_ == kSideRight) {
        DrawTextVertical(NameText(), {rect_.top, static_cast<std::int16_t>(rect_.right - h * dx),
                                      rect_.bottom, rect_.right});
    } else {
        DrawTextCentered(NameText(), rect_);
    }
    RestorePenAndBrush();
}

}  // namespace pallix
