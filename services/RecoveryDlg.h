// The dialogs that come up when a file or folder the program needs cannot be used: a
// heading beside an icon, the error and the path, and three ways on (make a new one,
// browse for another, give up). Each button ends the dialog with its id; the last one
// rejects it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStyle>

class QLabel;
class QPushButton;

namespace pallix {

struct RecoveryDlgTexts {
    QString title;
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxWarning;
    QString heading;
    int errorId = 0;
    int pathId = 0;
    QString createText;
    int createId = 0;
    QString browseText;
    int browseId = 0;
    QString cancelText;
    int cancelId = 2;
    int minimumWidth = 0;
};

class CRecoveryDlg : public QDialog {
    Q_OBJECT
  public:
    CRecoveryDlg(QWidget* parent, const RecoveryDlgTexts& texts);

  protected:
    // The error and path labels from the two texts (false) or the texts from the labels
    // (true).
    void ExchangeTexts(bool saveAndValidate, QString& error, QString& path);
    QLabel* ErrorLabel() const { return error_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* Button(int index) const { return buttons_[index]; }

  private:
    QLabel* error_;
    QLabel* path_;
    QPushButton* cancel_;
    QPushButton* buttons_[3];
};

}  // namespace pallix
