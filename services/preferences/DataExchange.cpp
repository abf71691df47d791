/*
 * Moves values between Qt controls and plain variables, with the direction taken from the
 * CDataExchange that is passed through a whole pass. Each DDX function first asks Stopped, so
 * after a failure while saving, the remaining variables keep their values. The index helpers give
 * combo boxes and radio groups the same interface, which lets the DDX_Mapped template work with
 * both.
 */
#include "services/preferences/DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include "platform/qt/UiServices.h"
#include "services/preferences/Preferences.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

namespace {

// A quiet pass loses only the message box; it is still marked as failed.
void Report(CDataExchange& dx, const char* text) {
    if (!dx.m_bQuiet)
        platform::CurrentUi().MessageBox(dx.m_pDlgWnd, QString::fromUtf8(text),
                                         CPreferences::MessageCaption(),
                                         platform::MessageButtons::Ok, platform::MessageIcon::None);
    dx.Fail();
}

}  // namespace

void ReportValueNotFound(CDataExchange& dx) { Report(dx, kStrMapValueNotFound); }
void ReportKeyNotFound(CDataExchange& dx) { Report(dx, kStrMapKeyNotFound); }

int SelectedIndex(QComboBox* combo) { return combo->currentIndex(); }

int SelectedIndex(const QList<QAbstractButton*>& group) {
    for (int i = 0; i < group.size(); ++i)
        if (group[i]->isChecked()) return i;
    return -1;
}

// An index outside the list clears the selection, so a stored 7 in a list of three shows as no
// choice.
void SelectIndex(QComboBox* combo, int index) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Handles the buttons one by one, and index -1 clears them all. With button 2 checked and index 1,
// button 0 is cleared, checking button 1 makes an exclusive group release button 2, and the last
// step finds it already clear.
void SelectIndex(const QList<QAbstractButton*>& group, int index) {
    for (int i = 0; i < group.size(); ++i) {
        QAbstractButton* button = group[i];
        // An exclusive group refuses to clear its checked button; lift that for a moment.
        QButtonGroup* owner = button->group();
        const bool exclusive = owner && owner->exclusive();
        if (exclusive && i != index) owner->setExclusive(false);
        // Radio buttons without a QButtonGroup exclude their siblings through this flag, which can
        // also keep a checked button from clearing. It is put back straight after the change.
        const bool autoExclusive = button->autoExclusive();
        if (i != index) button->setAutoExclusive(false);
        button->setChecked(i == index);
        button->setAutoExclusive(autoExclusive);
        if (exclusive && i != index) owner->setExclusive(true);
    }
}

// Any nonzero value shows as checked but is saved as 1, so a 5 comes back as 1.
void DDX_Check(CDataExchange& dx, QAbstractButton* box, int& value) {
    if (dx.Stopped()) return;
    if (dx.m_bSaveAndValidate)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void DDX_Radio(CDataExchange& dx, const QList<QAbstractButton*>& group, int& index) {
    if (dx.Stopped()) return;
    if (dx.m_bSaveAndValidate)
        index = SelectedIndex(group);
    else
        SelectIndex(group, index);
}

void DDX_CBIndex(CDataExchange& dx, QComboBox* combo, int& index) {
    if (dx.Stopped()) return;
    if (dx.m_bSaveAndValidate)
        index = combo->currentIndex();
    else
        SelectIndex(combo, index);
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::string& value) {
    if (dx.Stopped()) return;
    if (dx.m_bSaveAndValidate)
        value = edit->text().toStdString();
    else
        edit->setText(QString::fromStdString(value));
}

}  // namespace pallix
