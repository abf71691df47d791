// The platform's sample spin button: an up and a down arrow stacked in one narrow control,
// each raising its event when clicked.
#pragma once

#include <QToolButton>
#include <QWidget>
#include <functional>

namespace pallix::applets {

class TCSpinButton : public QWidget {
    Q_OBJECT

  public:
    explicit TCSpinButton(QWidget* parent = nullptr);

    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;

    QToolButton* UpButton;
    QToolButton* DownButton;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace pallix::applets
