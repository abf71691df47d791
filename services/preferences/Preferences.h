// Base of every settings record: a handful of values kept in memory, read from and written
// to one section of the program's profile, and an editor.
#pragma once

#include <string>

class QString;

namespace pallix {

class CPreferences {
  public:
    CPreferences() = default;
    CPreferences(const CPreferences&) = delete;
    CPreferences& operator=(const CPreferences&) = delete;
    virtual ~CPreferences() = default;

    // Runs the editor; on OK writes the record's own values and sends its change notice.
    virtual void Edit() = 0;
    // The record's own values to their defaults; owned records untouched; nothing written.
    virtual void SetDefaults() = 0;
    // Every owned record's ResetAll in member order, then SetDefaults; nothing written.
    virtual void ResetAll() = 0;
    // Reads / writes the record's own values; an empty section means the default one.
    virtual void Load(std::string section) = 0;
    virtual bool Save(std::string section) = 0;
    // Owned records first (in member order), then the record's own values.
    virtual void LoadAll(std::string section) = 0;
    virtual bool SaveAll(std::string section) = 0;
    // Copies another record of the same class (as its Copy does); other classes copy nothing.
    virtual CPreferences& Assign(const CPreferences& other) = 0;

    // The section the editor's OK writes to; empty (the default section) unless an owner
    // keeps this record in a section of its own.
    void SetEditSection(std::string section) { editSection_ = std::move(section); }
    const std::string& GetEditSection() const { return editSection_; }

    // Tells the user that the values could not be written to the store.
    static void ShowSaveFailed(const QString& caption);

    // The batch exporter's older records: an editor's OK writes without a change notice,
    // the records' messages carry the program's own caption, and the Control Panel warning
    // keeps its answer in its own section. An empty caption gives Pallix's records back.
    static void UseBatchExporterRecords(const QString& caption);
    static bool InBatchExporter();
    // The caption of the messages the records and their editors show.
    static QString MessageCaption();

  protected:
    // The section rule: the given name when not empty, else the default section.
    static std::string Section(const std::string& given, const char* defaultSection) {
        return given.empty() ? std::string(defaultSection) : given;
    }
    static int ReadInt(const std::string& section, const char* entry, int defaultValue);
    static bool WriteInt(const std::string& section, const char* entry, int value);
    static std::string ReadString(const std::string& section, const char* entry,
                                  const std::string& defaultValue);
    static bool WriteString(const std::string& section, const char* entry,
                            const std::string& value);

    // What Edit does after OK: save the own values, then send the notice (unless the
    // records send none); a failed save is shown to the user and sends nothing.
    void SaveAndNotify(int changeCode);

  private:
    std::string editSection_;
};

}  // namespace pallix
