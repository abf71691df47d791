// "Status...": the tagged-protocol logger's status report in a fixed-width font, with
// Done, Help and Update Status.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

namespace pallix {

class CWSStatus : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 329;
    static constexpr int kIdText = 2136;
    static constexpr int kIdDone = 1;
    static constexpr int kIdHelp = 40017;
    // Also the result the dialog ends with when the user asks for a new report.
    static constexpr int kIdUpdate = 2141;

    CWSStatus(const QString& report, std::function<void()> help, QWidget* parent = nullptr);

    // Runs the dialog: kIdDone, or kIdUpdate when the user asked for the status again.
    int DoModal();
};

}  // namespace pallix
