// Controls that report the mouse entering and leaving them, and show their caption in bold
// while the mouse is over them when nobody takes those reports; and a memo that reports
// the Return key.
#pragma once

#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>
#include <functional>

namespace pallix::applets {

// Takes the two mouse-tracking notifications away from Base.
template <class Base>
class HoverReports : public Base {
  public:
    using Base::Base;

    std::function<void(QObject* sender)> OnMouseEnter;
    std::function<void(QObject* sender)> OnMouseLeave;

  protected:
    void enterEvent(QEnterEvent* event) override {
        if (OnMouseEnter)
            OnMouseEnter(this);
        else
            SetBold(true);
        event->accept();
    }
    void leaveEvent(QEvent* event) override {
        if (OnMouseLeave)
            OnMouseLeave(this);
        else
            SetBold(false);
        event->accept();
    }

  private:
    void SetBold(bool bold) {
        QFont font = this->font();
        font.setBold(bold);
        this->setFont(font);
    }
};

// A button whose look does not change while the mouse is over it: the notification that
// would change it is taken.
template <class Base, class Option>
class HoverButton : public HoverReports<Base> {
  public:
    using HoverReports<Base>::HoverReports;

  protected:
    void initStyleOption(Option* option) const override {
        Base::initStyleOption(option);
        option->state &= ~QStyle::State_MouseOver;
    }
};

class TQButton : public HoverButton<QPushButton, QStyleOptionButton> {
  public:
    using HoverButton::HoverButton;
};

class TQCheckBox : public HoverButton<QCheckBox, QStyleOptionButton> {
  public:
    using HoverButton::HoverButton;
};

class TQLabel : public HoverReports<QLabel> {
  public:
    using HoverReports::HoverReports;
};

// A flat button that shows no hover frame.
class TQSpeedButton : public HoverButton<QToolButton, QStyleOptionToolButton> {
  public:
    explicit TQSpeedButton(QWidget* parent = nullptr);
};

// A memo that wants tabs and reports the Return key once the memo has taken it.
class TQEdit : public QPlainTextEdit {
  public:
    explicit TQEdit(QWidget* parent = nullptr);

    bool WantTabs() const { return !tabChangesFocus(); }
    void SetWantTabs(bool value) { setTabChangesFocus(!value); }

    std::function<void(QObject* sender)> OnReturnKey;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace pallix::applets
