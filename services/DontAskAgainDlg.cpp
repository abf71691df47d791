/*
 * Asks a question or gives a notice, and skips the asking when an earlier answer was kept. The
 * constructor loads the kept flag and answer into dontAsk_ and result_, DoModal either returns
 * from those or has Prepare fill the controls and runs the dialog, and the button slots and reject
 * meet in End, which records the outcome. Storing happens only in the destructor, so a later
 * dialog with the same key sees the answer only once this one is destroyed. Steps pass through
 * Fire, where a callback may refuse them.
 */
#include "services/DontAskAgainDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "services/HyperLink.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

namespace {

// Null while there is no settings tree; the constructor then keeps its defaults (ask, kYes) and
// the destructor stores nothing.
CConfirmationPreferences* Confirmations() {
    CApplicationPreferences* tree = GetApplicationPreferences();
    return tree ? &tree->m_Confirmation : nullptr;
}

// Null for the plain icon and for unknown values, on which Prepare plays no sound.
const char* SoundOf(int icon) {
    switch (icon) {
        case CDontAskAgainDlg::kIconInformation:
            return "SystemAsterisk";
        case CDontAskAgainDlg::kIconQuestion:
            return "SystemQuestion";
        case CDontAskAgainDlg::kIconExclamation:
            return "SystemExclamation";
        case CDontAskAgainDlg::kIconHand:
            return "SystemHand";
        default:
            return nullptr;
    }
}

}  // namespace

// An unknown icon gives a null pixmap, which makes Prepare hide the picture. The widget supplies
// the style and must not be null.
QPixmap ConfirmationIcon(int icon, const QWidget* widget) {
    QStyle::StandardPixmap picture;
    switch (icon) {
        case CDontAskAgainDlg::kIconPlain:
            picture = QStyle::SP_ComputerIcon;
            break;
        case CDontAskAgainDlg::kIconInformation:
            picture = QStyle::SP_MessageBoxInformation;
            break;
        case CDontAskAgainDlg::kIconQuestion:
            picture = QStyle::SP_MessageBoxQuestion;
            break;
        case CDontAskAgainDlg::kIconExclamation:
            picture = QStyle::SP_MessageBoxWarning;
            break;
        case CDontAskAgainDlg::kIconHand:
            picture = QStyle::SP_MessageBoxCritical;
            break;
        default:
            return {};
    }
    return widget->style()->standardIcon(picture, nullptr, widget).pixmap(32, 32);
}

CDontAskAgainDlg::CDontAskAgainDlg(const std::string& key, const QString& description,
                                   const QString& message, int kind, int notice, int icon,
                                   QString caption, QString extra, QString checkText,
                                   QString linkText, QString linkTarget, Callback callback,
                                   std::uint32_t userData, int identifier, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()),
      callback_(callback),
      userData_(userData),
      identifier_(identifier),
      kind_(kind),
      notice_(notice),
      icon_(icon),
      section_(QString::fromStdString(CConfirmationPreferences::FullKey(key))),
      caption_(std::move(caption)),
      checkText_(std::move(checkText)),
      linkText_(std::move(linkText)),
      linkTarget_(std::move(linkTarget)),
      description_(description),
      message_(message),
      extra_(std::move(extra)),
      picture_(icon) {
    // A refusal leaves the member defaults: not remembered, kYes. The record holds the opposite
    // sense of dontAsk_: an ask value of 0 means the dialog is not shown again.
    if (Fire(kEventConstruct)) {
        if (const CConfirmationPreferences* record = Confirmations()) {
            const std::string section = section_.toStdString();
            dontAsk_ = record->GetAsk(section) == 0;
            result_ = record->GetResponse(section);
        }
    }

    setWindowTitle(QStringLiteral("Pallix Pro"));
    auto* grid = new QGridLayout(this);
    iconControl_ = new QLabel(this);
    iconControl_->setObjectName(QString::number(kIdIcon));
    iconControl_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    iconControl_->hide();
    grid->addWidget(iconControl_, 0, 0, 3, 1);

    auto textLabel = [this](int id) {
        auto* label = new QLabel(this);
        // The ids serve as object names; Prepare finds the description and message labels by them,
        // so the two must stay in step.
        label->setObjectName(QString::number(id));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setMinimumWidth(380);
        return label;
    };
    QLabel* descriptionControl = textLabel(kIdDescription);
    QLabel* messageControl = textLabel(kIdMessage);
    QFont bold = messageControl->font();
    bold.setBold(true);
    messageControl->setFont(bold);
    extraControl_ = textLabel(kIdExtra);
    grid->addWidget(descriptionControl, 0, 1);
    grid->addWidget(messageControl, 1, 1);
    grid->addWidget(extraControl_, 2, 1);

    check_ = new QCheckBox(QStringLiteral("Prompt"), this);
    check_->setObjectName(QString::number(kIdCheck));
    grid->addWidget(check_, 3, 1);

    auto* buttons = new QHBoxLayout;
    linkControl_ = new CHyperLink(this);
    linkControl_->setObjectName(QString::number(kIdLink));
    linkControl_->setText(QStringLiteral("More Info"));
    linkControl_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    linkControl_->hide();
    buttons->addWidget(linkControl_);
    buttons->addStretch(1);
    yes_ = new QPushButton(QStringLiteral("YES"), this);
    yes_->setObjectName(QString::number(kIdYesButton));
    no_ = new QPushButton(QStringLiteral("NO"), this);
    no_->setObjectName(QString::number(kIdNoButton));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QString::number(kIdOkButton));
    for (QPushButton* button : {yes_, no_, ok_}) {
        // Hidden until Prepare knows whether this is a notice or a question. Without auto-default,
        // Enter on another focused control still goes to the one default button.
        button->hide();
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    yes_->setDefault(true);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(yes_, &QPushButton::clicked, this, &CDontAskAgainDlg::OnYes);
    connect(no_, &QPushButton::clicked, this, &CDontAskAgainDlg::OnNo);
    connect(ok_, &QPushButton::clicked, this, &CDontAskAgainDlg::OnOk);
    // Connected to clicked, not toggled, so the setChecked calls in Prepare and OnCheck do not run
    // OnCheck again.
    connect(check_, &QCheckBox::clicked, this, &CDontAskAgainDlg::OnCheck);
}

CDontAskAgainDlg::CDontAskAgainDlg(InOwnSection, const std::string& key, const QString& description,
                                   const QString& message, int mode, bool notice, QWidget* parent)
    // Its notice sounds as a question, its question as an exclamation.
    : CDontAskAgainDlg(key, description, message, mode, notice ? 1 : 0,
                       notice ? kIconQuestion : kIconExclamation, {}, {}, {}, {}, {}, nullptr, 0, 0,
                       parent) {
    // The delegated constructor has already loaded from the confirmation record; the values read
    // below replace those. Setting this flag also sends the destructor to the profile section
    // instead of the record.
    ownSection_ = true;
    picture_ = notice ? kIconInformation : kIconQuestion;
    iconControl_->setObjectName(QString::number(notice ? kIdNoticePicture : kIdQuestionPicture));
    const std::string section = section_.toStdString();
    const platform::SettingsStore& store = platform::SettingsStore::Profile();
    // Here a nonzero "Ask" means do not show again, the reverse of the record's flag. With nothing
    // stored the dialog is shown.
    dontAsk_ = store.GetProfileInt(section, "Ask", 0) != 0;
    result_ = store.GetProfileInt(section, "Response", kYes);
}

CDontAskAgainDlg::~CDontAskAgainDlg() {
    if (ownSection_) {
        const std::string section = section_.toStdString();
        platform::SettingsStore& store = platform::SettingsStore::Profile();
        store.WriteProfileInt(section, "Ask", dontAsk_ ? 1 : 0);
        store.WriteProfileInt(section, "Response", result_);
        return;
    }
    // The callback gets only its user data and identifier, not the dialog, which is already being
    // destroyed. A refusal keeps the record as it was.
    if (!Fire(kEventDestruct)) return;
    CConfirmationPreferences* record = Confirmations();
    if (!record) return;
    const std::string section = section_.toStdString();
    record->SetAsk(section, dontAsk_ ? 0 : 1);
    // Only an answer the user gave with the box ticked is remembered.
    if (dontAsk_ && answered_) record->SetResponse(section, result_);
}

// Without a callback each step is allowed; with one, zero refuses it.
bool CDontAskAgainDlg::Fire(int event) const {
    return !callback_ || callback_(event, userData_, identifier_) != 0;
}

void CDontAskAgainDlg::Prepare() {
    auto* description = findChild<QLabel*>(QString::number(kIdDescription));
    auto* message = findChild<QLabel*>(QString::number(kIdMessage));
    description->setText(description_);
    description->setVisible(!description_.isEmpty());
    message->setText(message_);
    message->setVisible(!message_.isEmpty());
    extraControl_->setText(extra_);
    check_->setChecked(false);
    // The callback is asked once the texts are in and the box is clear. A refusal skips the rest,
    // so the buttons stay hidden as the constructor left them.
    if (!Fire(kEventFilled)) return;

    check_->setText(!checkText_.isEmpty() ? checkText_
                    : notice_             ? QString::fromUtf8(kStrDontTellAgain)
                                          : QString::fromUtf8(kStrDontAskAgain));
    SetButtonsForCheck(false);
    yes_->setVisible(!notice_);
    no_->setVisible(!notice_);
    ok_->setVisible(notice_ != 0);
    // The batch exporter's warnings make No the default, so Enter never goes on with a
    // change the user did not choose.
    (notice_ ? ok_ : ownSection_ ? no_ : yes_)->setDefault(true);

    // The picture follows picture_ and the sound icon_; they differ only in the own-section build,
    // where a notice shows the information picture but sounds as a question.
    const QPixmap picture = ConfirmationIcon(picture_, this);
    iconControl_->setPixmap(picture);
    iconControl_->setVisible(!picture.isNull());
    if (const char* sound = SoundOf(icon_))
        platform::CurrentUi().PlaySystemSound(QString::fromLatin1(sound));

    // Without extra text the dialog is shorter by that text's room.
    extraControl_->setVisible(!extra_.isEmpty());
    if (!caption_.isEmpty()) setWindowTitle(caption_);
    if (!linkText_.isEmpty() && !linkTarget_.isEmpty()) {
        linkControl_->setText(linkText_);
        linkControl_->SetLinkTarget(linkTarget_);
        linkControl_->show();
    }
    // Last, because the size depends on which texts, buttons and link were made visible above.
    adjustSize();
}

// Returns -1 when the callback refuses creation, a value outside the Result answers.
int CDontAskAgainDlg::DoModal() {
    if (!Fire(kEventCreate)) return -1;
    // The simpler build's remembered answer is the one the user gave.
    if (ownSection_ && dontAsk_) return result_;
    // The answer a remembered confirmation gives.
    switch (kind_) {
        case kKindNo:
            result_ = kNo;
            break;
        case kKindYes:
            result_ = kYes;
            break;
        default:
            // A stored answer counts only if it is one of the three results: with dontAsk_ set, a
            // stored 1 returns kYes, while a stored 7 becomes kCancel. Without dontAsk_ this is
            // just the value returned if the next step is refused.
            result_ = (dontAsk_ && result_ >= kNo && result_ <= kCancel) ? result_ : kCancel;
            break;
    }
    if (dontAsk_) return result_;
    if (!Fire(kEventInit)) return result_;
    Prepare();
    const int shown = platform::CurrentUi().ExecDialog(*this);
    Fire(kEventDestroyWindow);
    // The value from ExecDialog matters only when the dialog ended without passing through End.
    return answered_ ? result_ : shown;
}

// Does not look at dontAsk_, so a modeless dialog appears even when an answer is remembered. If
// the init step is refused it is still shown, but not filled by Prepare.
bool CDontAskAgainDlg::Create(QWidget* parent) {
    if (!Fire(kEventCreate)) return false;
    // Qt::Dialog keeps it a window of its own; a plain child would be embedded in the parent.
    setParent(parent, windowFlags() | Qt::Dialog);
    setModal(false);
    if (Fire(kEventInit)) Prepare();
    show();
    return true;
}

// A ticked box disables the answer this kind may not remember. With kKindNo ticked, Yes is greyed
// under its plain text and No reads as no to all; with kKindBoth both stay enabled with their
// to-all texts.
void CDontAskAgainDlg::SetButtonsForCheck(bool checked) {
    const bool onlyNo = checked && kind_ == kKindNo;
    const bool onlyYes = checked && kind_ == kKindYes;
    yes_->setText(QString::fromUtf8(checked && !onlyNo ? kStrYesToAll : kStrYes));
    yes_->setEnabled(!onlyNo);
    no_->setText(QString::fromUtf8(checked && !onlyYes ? kStrNoToAll : kStrNo));
    no_->setEnabled(!onlyYes);
}

void CDontAskAgainDlg::OnCheck() {
    if (!Fire(kEventCheck)) {
        // Qt has already flipped the box when clicked arrives, so a refusal flips it back.
        check_->setChecked(!check_->isChecked());
        return;
    }
    SetButtonsForCheck(check_->isChecked());
}

void CDontAskAgainDlg::End(int result, int event) {
    // A refusal changes nothing and leaves the dialog open, even for Escape or the close button.
    if (!Fire(event)) return;
    result_ = result;
    answered_ = true;
    // A tick is kept only with an answer this kind may remember.
    const bool allowed = notice_ || (kind_ != kKindNo && kind_ != kKindYes) ||
                         (kind_ == kKindNo && result == kNo) ||
                         (kind_ == kKindYes && result == kYes);
    // The disabled button does not cover Escape: with kKindYes ticked, Escape ends as kNo, which
    // is not allowed, so the tick is dropped and the question comes again. With kKindNo the same
    // key is remembered.
    dontAsk_ = check_->isChecked() && allowed;
    done(result);
}

void CDontAskAgainDlg::OnYes() { End(kYes, kEventYes); }
void CDontAskAgainDlg::OnNo() { End(kNo, kEventNo); }
// A notice's OK counts as kCancel, so callers should not test for kYes after a notice.
void CDontAskAgainDlg::OnOk() { End(kCancel, kEventOk); }

// Reached by Escape and by closing the window. It goes through End rather than QDialog's own
// reject, so the callback can refuse it and a tick is handled as for the buttons.
void CDontAskAgainDlg::reject() { End(notice_ == 1 ? kCancel : kNo, kEventCancel); }

}  // namespace pallix
