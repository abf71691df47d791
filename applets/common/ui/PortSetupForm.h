// The "Port Setup" dialog: the COM ports that open, the chosen one selected. Opening the
// list looks for the ports again. Dialux's offers the cable test as well.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

namespace pallix::applets {

// Fills list with the ports among the first count that open; false when none does.
using PortEnumerator = std::function<bool(int count, std::vector<std::string>& list)>;

// A combo box of port names with its own list, that tells before its list opens.
class TPortComboBox : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;

    // Fills the list and selects current; "None" when it is not among them.
    void Fill(const std::vector<std::string>& ports, const std::string& current);
    // The selected port's name; empty when none is selected.
    std::string Selected() const;
    const std::vector<std::string>& Ports() const { return ports_; }
    // Looks for the ports among the first count again, keeping the selection by its name;
    // "None" when no port opens.
    void Enumerate(const PortEnumerator& enumerate, int count);

  private:
    std::vector<std::string> ports_;
};

class TPortSet : public QDialog {
    Q_OBJECT

  public:
    // Runs the cable test on the dialog's list and selected index; true when the test
    // closed with OK, its list and selected index then in ports and index.
    using PortTest = std::function<bool(std::vector<std::string>& ports, int& index)>;

    explicit TPortSet(PortEnumerator enumerate, QWidget* parent = nullptr);

    // Fills the list and selects current; "None" when it is not among them.
    void Fill(const std::vector<std::string>& ports, const std::string& current);
    // The selected port's name; empty when none is selected.
    std::string Selected() const;
    void PortComboBoxDropDown();
    // Shows "Test port...", which runs test.
    void OfferPortTest(PortTest test);
    void TestPortButtonClick();

    QLabel* Label1;
    TPortComboBox* PortComboBox;
    QPushButton* TestPortButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;

  protected:
    // Esc closes with Cancel.
    void reject() override { done(2); }

  private:
    PortEnumerator enumerate_;
    PortTest test_;
};

}  // namespace pallix::applets
