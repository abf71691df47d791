// Data exchange between a dialog's controls and a record, in both directions, without the
// dialog being shown: fill the controls from the record, or validate them and write back.
#pragma once

#include <QList>
#include <string>

#include "services/preferences/BiDirectionalMap.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace pallix {

class CDataExchange {
  public:
    CDataExchange(QWidget* dialog, bool saveAndValidate, bool quiet = false)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate), m_bQuiet(quiet) {}

    QWidget* const m_pDlgWnd;
    const bool m_bSaveAndValidate;  // true: controls -> record; false: record -> controls
    // A pass nobody asked for (a timer's) fails without a message box.
    const bool m_bQuiet;

    // A failure while writing back ends the pass: later exchanges do nothing. A failure
    // while filling is remembered but the other controls are still filled.
    void Fail() { failed_ = true; }
    bool Failed() const { return failed_; }
    bool Stopped() const { return failed_ && m_bSaveAndValidate; }

  private:
    bool failed_ = false;
};

// The messages of a mapped control without a pair (strings 11030 and 12029).
void ReportValueNotFound(CDataExchange& dx);
void ReportKeyNotFound(CDataExchange& dx);

void DDX_Check(CDataExchange& dx, QAbstractButton* box, int& value);
// The selected button of a radio group, counted from 0; -1 when none is selected.
void DDX_Radio(CDataExchange& dx, const QList<QAbstractButton*>& group, int& index);
void DDX_CBIndex(CDataExchange& dx, QComboBox* combo, int& index);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::string& value);

// Index of a combo box or radio group bound to a setting through its map.
int SelectedIndex(QComboBox* combo);
int SelectedIndex(const QList<QAbstractButton*>& group);
void SelectIndex(QComboBox* combo, int index);
void SelectIndex(const QList<QAbstractButton*>& group, int index);

template <class Control, class Value>
void DDX_Mapped(CDataExchange& dx, Control&& control, const CBiDirectionalMap<Value>& map,
                int& value) {
    if (dx.Stopped()) return;
    if (dx.m_bSaveAndValidate) {
        Value mapped{};
        if (!map.Lookup(SelectedIndex(control), mapped)) {
            ReportValueNotFound(dx);
            return;
        }
        value = static_cast<int>(mapped);
    } else {
        int key = -1;
        if (!map.LookupKey(static_cast<Value>(value), key)) {
            // The control is left without a selection, so OK asks for a choice.
            SelectIndex(control, -1);
            ReportKeyNotFound(dx);
            return;
        }
        SelectIndex(control, key);
    }
}

}  // namespace pallix
