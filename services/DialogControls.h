// What the suite's dialogs share in their controls: ids kept as object names, a text limit
// that stops typing, the date and time pictures of the settings as the date-time fields take
// them, and room in those fields for their widest value.
#pragma once

#include <QString>
#include <QValidator>
#include <string>

class QDateTimeEdit;
class QLineEdit;
class QWidget;

namespace pallix {

// Each control is found by its id, kept as its object name.
template <class W>
W* Named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// Typing stops at the limit; a longer text put in by the dialog stays until its check
// refuses it, as the framework's limit does.
class MaxLengthValidator final : public QValidator {
  public:
    MaxLengthValidator(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
    State validate(QString& input, int&) const override {
        return input.size() > limit_ ? Invalid : Acceptable;
    }

  private:
    int limit_;
};

// The framework's messages for a field it refuses.
inline constexpr char kEnterNumber[] = "Please enter a number.";
inline constexpr char kEnterUnsigned[] = "Please enter a positive integer.";
inline constexpr char kEnterNumberBetween[] = "Please enter a number between %1 and %2.";
inline constexpr char kEnterIntegerBetween[] = "Please enter an integer between %1 and %2.";
inline constexpr char kEnterNoMoreThan[] = "Please enter no more than %1 characters.";

// Significant digits of the number fields: a double's and a float's.
inline constexpr int kDoubleDigits = 15;
inline constexpr int kFloatDigits = 6;

// A message box over the dialog, as the framework shows its refusals.
void ShowFieldMessage(QWidget* dialog, const QString& text);
// Shows the message, puts the focus on the field with its text selected; false.
bool RefuseField(QWidget* dialog, QLineEdit* edit, const QString& text);

// Each check reads a field, and when it refuses shows the framework's message, puts the
// focus on the field with its text selected and returns false.
bool ReadDouble(QWidget* dialog, QLineEdit* edit, double& value);
bool ReadDoubleInRange(QWidget* dialog, QLineEdit* edit, double low, double high, double& value);
bool ReadUnsigned(QWidget* dialog, QLineEdit* edit, unsigned& value);
bool ReadUnsignedInRange(QWidget* dialog, QLineEdit* edit, unsigned low, unsigned high,
                         unsigned& value);
bool CheckLength(QWidget* dialog, QLineEdit* edit, int limit);

// A picture of the date and time controls ("M/d/yyyy", "h:mm:ss tt") as a Qt display
// format, whose AM/PM marker is "AP" ("t" is a zone there) and which has no era.
QString PictureToDisplayFormat(const std::string& picture);

// A spin box sizes itself to the ends of its range, which can be shorter texts than the
// values it shows: the field is widened for the widest date and time of its format.
void FitWidestDateTime(QDateTimeEdit& field);

}  // namespace pallix
