// What the applets' query and message forms share: centred on the screen, a dialog border
// without title-bar buttons, and an Esc that either cancels (result 2) or does nothing.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace pallix::applets {

class TMessageForm : public QDialog {
  public:
    enum class Esc { Cancels, Ignored };

    // client: the size of the client area.
    TMessageForm(const QString& caption, QSize client, Esc esc, QWidget* parent);

    // Esc and a close request end the form with 2, or are ignored.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

    // A label across the form at the given top, lines high.
    QLabel* AddLabel(const QString& text, int top, int lines = 1);
    // A button that ends the form with result.
    QPushButton* AddResultButton(const QString& caption, int result, const QRect& geometry);
    // The index-th of the buttons stacked in the middle of the form from top.
    QRect StackedButton(int index, int top) const;
    // The bold 13-pixel centred message of the result windows.
    QLabel* AddMainLabel(const QString& text, const QRect& geometry);

  private:
    Esc esc_;
};

}  // namespace pallix::applets
