// Base of the settings editors: a QDialog whose controls carry their numeric ids as object
// names, and whose data exchange runs through UpdateData without the dialog being shown.
#pragma once

#include <QDialog>
#include <initializer_list>

#include "services/preferences/DataExchange.h"

class QBoxLayout;
class QPushButton;

namespace pallix {

class CPreferencesDialog : public QDialog {
    Q_OBJECT
  public:
    // A null parent means the program's active window.
    explicit CPreferencesDialog(QWidget* parent);

    // Exchanges every control: true fills the record from the controls (and validates),
    // false fills the controls from the record. False when the exchange failed; a quiet
    // pass shows no message for it.
    bool UpdateData(bool saveAndValidate = true, bool quiet = false);

    // The control with the given id.
    template <class T>
    T* Control(int id) const {
        return findChild<T*>(QString::number(id));
    }

    // A program without a help file (the batch exporter) builds its editors without Help.
    static void OfferHelp(bool offered);

  public slots:
    // OK: exchange into the record; the dialog closes only when that succeeded.
    virtual void OnOK();

  protected:
    virtual void DoDataExchange(CDataExchange& dx) = 0;

    template <class W>
    static W* Named(W* widget, int id) {
        widget->setObjectName(QString::number(id));
        return widget;
    }
    // OK (1), Cancel (2) and, when asked, Help (40017), at the end of layout.
    QBoxLayout* AddButtonRow(QBoxLayout* layout, bool help, bool vertical = false);
};

}  // namespace pallix
