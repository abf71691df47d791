// A window that shows a graph document: what the document asks of each of its windows
// when it opens, changes its series or needs them drawn again.
#pragma once

namespace pallix {

class GraphDocView {
  public:
    virtual ~GraphDocView() = default;
    // The state of the window's "Mark All Points" command.
    virtual void SetMarkAllPoints(bool on) = 0;
    // Draws once into the window, which builds its off-screen image.
    virtual void DrawOnce() = 0;
    // The next paint lays the graph out and draws it again.
    virtual void MarkForRedraw() = 0;
    // Repaints the window.
    virtual void UpdateView() = 0;
};

}  // namespace pallix
