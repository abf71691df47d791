// A question or notice the user can ask not to see again. The answer given with the box
// ticked is remembered per confirmation key in the confirmation preferences of the
// program's settings tree, and later calls return it at once without showing anything.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace pallix {

class CHyperLink;

class CDontAskAgainDlg : public QDialog {
    Q_OBJECT
  public:
    // Answers (DoModal's results).
    enum Result : int { kNo = 0, kYes = 1, kCancel = 2 };
    // Which answer a ticked box may remember: 1 only No, 2 only Yes, any other both.
    enum Kind : int { kKindBoth = 0, kKindNo = 1, kKindYes = 2 };
    enum Icon : int { kIconPlain, kIconInformation, kIconQuestion, kIconExclamation, kIconHand };
    enum Event : int {
        kEventConstruct = 0,
        kEventCreate = 1,
        kEventFilled = 2,
        kEventInit = 3,
        kEventCheck = 4,
        kEventYes = 5,
        kEventNo = 6,
        kEventOk = 7,
        kEventCancel = 8,
        kEventDestroyWindow = 9,
        kEventDestruct = 10,
    };
    // Control ids.
    enum : int {
        kIdCheck = 10144,
        kIdDescription = 10145,
        kIdMessage = 10146,
        kIdNoButton = 10147,
        kIdYesButton = 10148,
        kIdOkButton = 10149,
        kIdExtra = 10150,
        kIdLink = 2031,
        kIdIcon = 2029,
        kIdNoticePicture = 13012,
        kIdQuestionPicture = 13013,
    };
    // A zero return vetoes the step.
    using Callback = int (*)(int event, std::uint32_t userData, int identifier);

    CDontAskAgainDlg(const std::string& key, const QString& description, const QString& message,
                     int kind, int notice, int icon, QString caption = {}, QString extra = {},
                     QString checkText = {}, QString linkText = {}, QString linkTarget = {},
                     Callback callback = nullptr, std::uint32_t userData = 0, int identifier = 0,
                     QWidget* parent = nullptr);
    // The batch exporter's simpler build: a notice (OK) or a question (Yes, No) under the
    // key, mode as kind, whose answer lives in the key's own section of the profile: "Ask"
    // (1 once the box was ticked: not shown again) and "Response" (the answer, which a
    // later call returns at once), read here and written back by the destructor. No is
    // its question's default button.
    struct InOwnSection {};
    CDontAskAgainDlg(InOwnSection, const std::string& key, const QString& description,
                     const QString& message, int mode, bool notice, QWidget* parent = nullptr);
    // Writes the ask flag and the remembered answer back to the confirmation record, or
    // to the key's own section.
    ~CDontAskAgainDlg() override;

    // Shows the dialog unless its answer is remembered; returns kNo, kYes or kCancel.
    int DoModal();
    // Creates the dialog modeless; false when the callback refused.
    bool Create(QWidget* parent);

    const QString& Section() const { return section_; }
    bool DontAsk() const { return dontAsk_; }
    int ResultCode() const { return result_; }

    // The buttons, as the user presses them.
    void OnYes();
    void OnNo();
    void OnOk();
    void OnCheck();

  public slots:
    void reject() override;

  private:
    bool Fire(int event) const;
    void Prepare();
    void SetButtonsForCheck(bool checked);
    void End(int result, int event);

    Callback callback_;
    std::uint32_t userData_;
    int identifier_;
    int kind_;
    int notice_;
    int icon_;
    int result_ = kYes;
    QString section_;
    QString caption_;
    QString checkText_;
    QString linkText_;
    QString linkTarget_;
    QString description_;
    QString message_;
    bool dontAsk_ = false;
    QString extra_;
    bool answered_ = false;
    bool ownSection_ = false;
    int picture_;

    QLabel* iconControl_;
    CHyperLink* linkControl_;
    QCheckBox* check_;
    QPushButton* yes_;
    QPushButton* no_;
    QPushButton* ok_;
    QLabel* extraControl_;
};

// The picture of an icon kind (0 plain, 1 information, 2 question, 3 exclamation, 4 hand).
QPixmap ConfirmationIcon(int icon, const QWidget* widget);

}  // namespace pallix
