// The hours : minutes : seconds fields of the launch interval and of the alert delay: one
// digit of hours up to a limit, two of minutes and of seconds whose tens digit is 0 to 5,
// digits only. The arrows do not move inside a field; Enter and a click select its text.
#pragma once

#include <QHBoxLayout>
#include <QObject>
#include <functional>
#include <optional>

#include "applets/common/ui/RightJustEdit.h"

namespace pallix::applets {

class TTimeFields : public QObject {
  public:
    // The fields are the form's; maxHours is the largest digit the hours field takes.
    TTimeFields(TARGRightJustEdit* hours, TARGRightJustEdit* minutes, TARGRightJustEdit* seconds,
                int maxHours, QObject* parent);

    // Runs on every change of a field but those Set makes.
    std::function<void()> OnChange;

    // h × 3600 + m × 60 + s, an empty field counting as 0; nothing when a field holds
    // something else than a number.
    std::optional<unsigned> Seconds() const;
    // Sets the three texts without running OnChange.
    void Set(const QString& hours, const QString& minutes, const QString& seconds);
    void Reset() { Set(QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("00")); }
    // The seconds as hours, minutes and seconds, decimal without padding.
    void SetSeconds(unsigned seconds);
    // The fields in a row, separated by " : " labels.
    QHBoxLayout* Row(QWidget* parent) const;

    TARGRightJustEdit* const Hours;
    TARGRightJustEdit* const Minutes;
    TARGRightJustEdit* const SecondsField;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // True when the key is consumed.
    bool KeyPress(TARGRightJustEdit* field, QKeyEvent* event);

    int maxHours_;
    bool setting_ = false;
};

}  // namespace pallix::applets
