/*
 * Takes the date, time and decimal forms of the system's regional settings and holds them as
 * strftime-style formats. Load asks the platform for the locale and passes each picture through
 * PictureToFormat, so the getters return formats rather than pictures. Edit changes nothing in the
 * record: it warns first and, if the user goes on, shows a message. Copy carries the values
 * between records, and Assign reaches it through a type check.
 */
#include "services/preferences/ControlPanelPreferences.h"

#include <QApplication>

#include "platform/qt/LocaleInfo.h"
#include "platform/qt/UiServices.h"
#include "services/DontAskAgainDlg.h"
#include "services/preferences/DateTimePicture.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

namespace {

constexpr char kKey[] = "ControlPanel";

// Whether the user goes on after the warning.
bool AskToContinue() {
    const QString warning = QString::fromUtf8(kStrControlPanelWarning);
    const QString question = QString::fromUtf8(kStrDoYouWishToContinue);
    // Both branches ask the same question under the same key. Any result but kYes makes Edit
    // return before its message.
    if (CPreferences::InBatchExporter()) {
        CDontAskAgainDlg ask(CDontAskAgainDlg::InOwnSection{}, kKey, warning, question,
                             CDontAskAgainDlg::kKindYes, false);
        return ask.DoModal() == CDontAskAgainDlg::kYes;
    }
    CDontAskAgainDlg ask(kKey, warning, question, CDontAskAgainDlg::kKindYes, 0,
                         CDontAskAgainDlg::kIconExclamation, {}, {}, {}, {}, {}, nullptr, 0, 0,
                         QApplication::activeWindow());
    return ask.DoModal() == CDontAskAgainDlg::kYes;
}

}  // namespace

void CControlPanelPreferences::Edit() {
    if (!AskToContinue()) return;
    // The system's regional settings cannot be opened from here; say where they are.
    platform::CurrentUi().MessageBox(
        QApplication::activeWindow(), QString::fromUtf8(kStrNoControlPanel),
        MessageCaption(),
        platform::MessageButtons::Ok, platform::MessageIcon::Information);
}

void CControlPanelPreferences::Load(std::string) {
    platform::LocaleConventions locale;
    // The held separator goes in first, so a successful read that leaves this field alone puts the
    // old value back below.
    locale.decimalSeparator = m_DecimalSeparator;
    if (!platform::ReadSystemLocale(locale)) return;
    // A picture such as "M/d/yyyy" is stored as "%#m/%#d/%Y".
    m_LongDateFormat = PictureToFormat(locale.longDatePicture);
    m_ShortDateFormat = PictureToFormat(locale.shortDatePicture);
    m_TimeFormat = PictureToFormat(locale.timePicture);
    m_DecimalSeparator = locale.decimalSeparator;
}

CPreferences& CControlPanelPreferences::Assign(const CPreferences& other) {
    // For a record of another type the cast gives null and nothing is copied.
    if (auto* same = dynamic_cast<const CControlPanelPreferences*>(&other)) Copy(*same);
    return *this;
}

CControlPanelPreferences& CControlPanelPreferences::Copy(const CControlPanelPreferences& other) {
    m_LongDateFormat = other.m_LongDateFormat;
    m_ShortDateFormat = other.m_ShortDateFormat;
    m_TimeFormat = other.m_TimeFormat;
    m_DecimalSeparator = other.m_DecimalSeparator;
    return *this;
}

}  // namespace pallix
