// The packet-trace window of both applets: a colour console with a legend that tells how
// sent and received packets would be shown, and Mark, Clear and Done. Cressel's is "QIR
// Commands"; Dialux's is the same window as "QSER Packets" with its own legend. Nothing
// writes a trace into it.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "applets/common/ui/ColorConsole.h"

namespace pallix::applets {

class TDebugQIRDialog : public QDialog {
  public:
    enum class Variant { Qir, Qser };
    static constexpr const char* kMarkLine = "-------------------------------------------------";

    // uncheckDebugItem unchecks the main window's Help > "&Debug" item.
    explicit TDebugQIRDialog(Variant variant = Variant::Qir,
                             std::function<void()> uncheckDebugItem = {},
                             QWidget* parent = nullptr);

    void DoneButtonClick();
    void ClearButtonClick();
    void MarkButtonClick();
    void FormResize();

    TColorConsole* StatusConsole;
    QWidget* BottomPanel;
    QPushButton* MarkButton;
    QPushButton* ClearButton;
    QPushButton* DoneButton;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::function<void()> uncheckDebugItem_;
};

// Dialux's packet-trace window.
using TDebugQSERDialog = TDebugQIRDialog;

}  // namespace pallix::applets
