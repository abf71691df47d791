// The graph's title: one line of text, its name, on a side of the plot, in a larger font.
#pragma once

#include "graph/LGPane.h"

namespace pallix {

class LGTitle : public LGBorderPane {
  public:
    LGTitle(std::uint16_t side, const char* text);

    void Draw() override;
    // Both measure the text again, in the title's own font unless one was chosen.
    void SetName(const char* name) override;
    void SetDC(QPainter* dc) override;
    // Arial, 12 points, bold.
    void SetDefaultFont() override;

  private:
    void Measure();
};

}  // namespace pallix
