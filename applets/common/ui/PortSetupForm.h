// The "Port Setup" dialog: the COM ports that open, the chosen one selected. Opening the
// list looks for the ports again.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

namespace pallix::applets {

// A combo box that tells before its list opens.
class TPortComboBox : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TPortSet : public QDialog {
    Q_OBJECT

  public:
    // Fills list with the ports that open; false when none does (EnumerateComPorts).
    using PortEnumerator = std::function<bool(int count, std::vector<std::string>& list)>;

    explicit TPortSet(PortEnumerator enumerate, QWidget* parent = nullptr);

    // Fills the list and selects current; "None" when it is not among them.
    void Fill(const std::vector<std::string>& ports, const std::string& current);
    // The selected port's name; empty when none is selected.
    std::string Selected() const;
    void PortComboBoxDropDown();

    QLabel* Label1;
    TPortComboBox* PortComboBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

  protected:
    // Esc closes with Cancel.
    void reject() override { done(2); }

  private:
    void ShowNone();

    PortEnumerator enumerate_;
    std::vector<std::string> ports_;
};

}  // namespace pallix::applets
