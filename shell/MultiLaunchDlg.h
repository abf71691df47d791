// "Multiple Launch": launches one logger after another with the settings of the one before.
// The first of a series (or of a new model) goes through its own launch dialog; each next
// logger's dialog opens with the stored settings of the last launch.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "devices/Logger.h"

class QLineEdit;
class QRadioButton;

namespace pallix {

inline constexpr const char* kMultiLaunchNote =
    "Multi-Launch does not copy channel information, and does not adjust intervals to "
    "compensate for differences in memory size--Logger launch durations may be different.";
inline constexpr const char* kNewLoggerType =
    "New Logger Type.\n\nDefault parameters will be downloaded from the logger.";

class CMultiLaunchDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdStart = 1;
    static constexpr int kIdClose = 2;
    static constexpr int kIdOwnDescriptions = 1030;
    static constexpr int kIdEnteredDescription = 1002;
    static constexpr int kIdDescription = 1032;
    static constexpr int kMaxDescription = 40;

    // The device on the preferred port, or none with the factory's code.
    using MakeDevice = std::function<std::unique_ptr<CDevice>(int& error)>;
    // After each Start: the connecting window goes.
    using AfterStart = std::function<void()>;

    CMultiLaunchDlg(MakeDevice makeDevice, AfterStart afterStart, QWidget* parent = nullptr);
    ~CMultiLaunchDlg() override;

    int DoModal();
    void OnInitDialog();
    bool UpdateData(bool save);
    // Launches the logger connected now.
    void OnStart();

    // 0: each logger keeps its own description; 1: the entered one for all.
    int descriptionChoice = 0;
    QString description = QStringLiteral("Description");

    // The last launch's settings, which the next logger of its model gets.
    const CLogger::CLaunchParameters* GetStoredParameters() const { return stored_.get(); }
    bool IsFirst() const { return first_; }

  private:
    void Message(const char* text, int icon);

    MakeDevice makeDevice_;
    AfterStart afterStart_;
    std::unique_ptr<CLogger::CLaunchParameters> stored_;
    bool first_ = true;
    QRadioButton* own_;
    QRadioButton* entered_;
    QLineEdit* edit_;
};

}  // namespace pallix
