// The wait cursor of a command, taken away before any message that waits for the user.
#pragma once

#include <QApplication>

namespace pallix {

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Restore() {
        if (shown_) QApplication::restoreOverrideCursor();
        shown_ = false;
    }
    void Show() {
        if (!shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
        shown_ = true;
    }

  private:
    bool shown_ = true;
};

}  // namespace pallix
