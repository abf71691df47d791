// How the series information written with an export is laid out: readable, or delimited
// with optional text qualifiers.
#pragma once

#include "services/preferences/Preferences.h"

namespace pallix {

// Holds five integers that describe the layout of exported series information, with characters
// kept as their codes. The constructor fills them through SetDefaults, and Load relies on that
// because it passes the current values as fallbacks. There are no owned records, so the All
// variants just forward to the plain ones.
class CExportInfoPreferences : public CPreferences {
  public:
    static constexpr const char* kDefaultSection = "Preferences\\Export\\Info";
    enum TextQualifier : int {
        kQualDoubleQuote = '"',
        kQualSingleQuote = '\'',
        kQualPipe = '|',
        kQualBackslash = '\\',
        kQualQuestion = '?',
        kQualSlash = '/',
        kQualExclamation = '!',
        kQualAt = '@',
        kQualPound = '#',
        kQualDollar = '$',
        kQualPercent = '%',
        kQualCaret = '^',
        kQualAnd = '&',
        kQualAsterisk = '*',
    };
    // The codes go into an int member, so a tab is kept as 9.
    enum FieldDelimiter : int {
        kDelimComma = ',',
        kDelimTab = '\t',
        kDelimSpace = ' ',
        kDelimSemicolon = ';'
    };

    // The int members have no initializers, so without this call they would be indeterminate.
    CExportInfoPreferences() { SetDefaults(); }

    void Edit() override;
    void SetDefaults() override;
    void ResetAll() override { SetDefaults(); }
    void Load(std::string section) override;
    bool Save(std::string section) override;
    void LoadAll(std::string section) override { Load(std::move(section)); }
    bool SaveAll(std::string section) override { return Save(std::move(section)); }
    CPreferences& Assign(const CPreferences& other) override;
    CExportInfoPreferences& Copy(const CExportInfoPreferences& other);

    void SetExportStyle(int style) { m_ExportStyle = style; }

    int m_ExportStyle;     // 0 readable, 1 delimited
    int m_TextQualifier;   // character code
    int m_FieldDelimiter;  // character code
    // The character in m_TextQualifier is kept even when this is 0.
    int m_QualifyText;
    int m_DelimitFields;
};

}  // namespace pallix
