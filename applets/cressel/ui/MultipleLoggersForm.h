// The plain pick list "Multiple Loggers Visible", shown when a search without the list
// window found more than one logger.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

namespace pallix::applets {

class TMultipleLoggersDialog : public QDialog {
    Q_OBJECT

  public:
    explicit TMultipleLoggersDialog(QWidget* parent = nullptr);

    // Fills the list with the entries (Windows-1252) and selects the first.
    void SetEntries(const std::vector<std::string>& entries);
    // The selected entry's index; -1 when none.
    int SelectedIndex() const;

    void ListBox1DblClick();

    QWidget* TopPanel;
    QLabel* Label1;
    QLabel* Label2;
    QListWidget* ListBox1;
    QWidget* BottomPanel;
    QPushButton* OKButton;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FormResize();
};

}  // namespace pallix::applets
