// The dialog the device factory shows after a search that found nothing: try again on
// the same or another port, test a port first, or give up.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace pallix {

inline constexpr const char* kConnectRetryFormat =
    "Could not connect to device on port COM%d";  // string 12009
inline constexpr const char* kPortKeyNotFoundText =
    "Internal program error: CBiDirectionalMap object or CComboBox object not initialized "
    "properly (KEY NOT FOUND)";  // string 12029
inline constexpr const char* kPortValueNotFoundText =
    "Internal program error: CBiDirectionalMap object or CComboBox object not initialized "
    "properly (VALUE NOT FOUND)";  // string 11030

// Combo-box positions and the ports they stand for, both ways.
class RetryPortMap {
  public:
    void SetAt(int position, int port) { pairs_[position] = port; }
    // The port at a position; false when the position has none.
    bool Lookup(int position, int& port) const;
    // The lowest position holding the port; false when none does.
    bool LookupKey(int port, int& position) const;

  private:
    std::map<int, int> pairs_;
};

// Positions 0 to 15 for COM1 to COM16.
RetryPortMap MakeRetryPortMap();
QString FormatConnectRetryMessage(int port);

class CConnectRetryDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdRetry = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdMessage = 10181;
    static constexpr int kIdPort = 2025;
    static constexpr int kIdTest = 2027;
    static constexpr int kIdHelp = 40017;
    static constexpr int kPortCount = 16;

    // Runs the port test on a port; the port the test ended on with OK, or nothing.
    using PortTest = std::function<std::optional<int>(int port)>;
    using Help = std::function<void()>;

    // Test and Help stay disabled without their hooks.
    explicit CConnectRetryDlg(QWidget* parent = nullptr, PortTest test = {}, Help help = {});

    // Runs the dialog modally: QDialog::Accepted to retry on port, Rejected to give up.
    int DoModal();
    // The message for the port, and the controls filled from the members.
    void OnInitDialog();
    // Fills the controls from the members, or with save the members from the controls.
    // A port or position the map lacks is reported and fails the exchange.
    bool UpdateData(bool save);

    // 1-based; the failed port before DoModal, the chosen one after.
    int port = 1;
    QString message;

  private:
    void OnOK();
    void OnTest();

    RetryPortMap map_;
    PortTest test_;
    QLabel* message_;
    QComboBox* ports_;
};

}  // namespace pallix
