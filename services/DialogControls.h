// What the suite's dialogs share in their controls: a text limit that stops typing, and
// the date and time pictures of the settings as the date-time fields take them.
#pragma once

#include <QString>
#include <QValidator>
#include <string>

namespace pallix {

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

// A picture of the date and time controls ("M/d/yyyy", "h:mm:ss tt") as a Qt display
// format, whose AM/PM marker is "AP" ("t" is a zone there) and which has no era.
QString PictureToDisplayFormat(const std::string& picture);

}  // namespace pallix
