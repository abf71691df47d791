/*
 * Lists dropped event files and rewrites one big-endian float in each. DropFiles reads the old
 * value and adds a CValueEntry per accepted file; entry i belongs to list row i, and the edit
 * handlers index by that. Edits reach the entries through OnEndLabelEdit, OnFileNameKillFocus and
 * ShowNewValues, once UpdateData has moved the widgets' state into m_ApplyToAll, m_Value and
 * m_FileName. OnOK then reads each source again, patches the value and writes the result to the
 * new path. OnInitDialog has to run before files are dropped, since it creates the list's columns.
 */
#include "utilities/revalor/RevalorDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "datamodel/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/NumberText.h"
#include "platform/qt/UiServices.h"
#include "services/DialogControls.h"
#include "services/FileDrop.h"
#include "services/ListBoxCtrl.h"

namespace pallix {

namespace {

using platform::MessageButtons;
using platform::MessageIcon;

QString GText(double value) { return QString::fromStdString(platform::GeneralText(value)); }

// The float range as the framework states a range it refuses.
QString FloatRangeText() {
    // The lower bound is -FLT_MAX because FLT_MIN is the smallest positive normal float, not the
    // most negative one.
    return QString::fromUtf8(kEnterNumberBetween)
        .arg(QString::fromStdString(platform::GeneralText(-FLT_MAX, kFloatDigits)),
             QString::fromStdString(platform::GeneralText(FLT_MAX, kFloatDigits)));
}

// A plain ASCII test: unlike std::isdigit it does not depend on the locale and accepts negative
// char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number too long for a double is too large unless its first significant digit lies
// right of the point once the exponent is applied.
bool Overflows(const char* p, const char* end) {
    // Counts where the first significant digit stands. "1e400" has one digit before the point, so
    // 1 + 400 = 401 and it is too large; "0.001e-400" has two zeros after the point, so -2 - 400 =
    // -402 and it is too small.
    long digitsBeforePoint = 0;
    long zerosAfterPoint = 0;
    bool point = false;
    bool significant = false;
    for (; p < end && (IsDigit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            point = true;
        } else if (!point) {
            // Leading zeros do not count as digits: "0012" has two digits before the point, not
            // four.
            significant = significant || *p != '0';
            if (significant) ++digitsBeforePoint;
        } else if (!significant) {
            if (*p != '0')
                significant = true;
            else
                ++zerosAfterPoint;
        }
    }
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) ++p;
        // Reading stops once the exponent reaches 100000, so it never exceeds 999999 and a long
        // run of digits cannot overflow the long.
        for (; p < end && IsDigit(*p) && exponent < 100000; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    const long magnitude =
        (digitsBeforePoint > 0 ? digitsBeforePoint : -zerosAfterPoint) + exponent;
    return magnitude > 0;
}

// The edit of the "New Value" column: painted as the list paints, edited in the first
// column only, and what was typed goes to the dialog, never straight into the cell.
class LabelEditDelegate : public QStyledItemDelegate {
  public:
    // The painter is the delegate the list had before this one. It is borrowed, not owned, and
    // must live as long as this delegate.
    LabelEditDelegate(QAbstractItemDelegate* painter, CRevalorDlg* dialog, QObject* parent)
        : QStyledItemDelegate(parent), painter_(painter), dialog_(dialog) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter_->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return painter_->sizeHint(option, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // A null editor tells the view that the cell cannot be edited, although the row's editable
        // flag covers its other columns too.
        if (index.column() != CRevalorDlg::kNewValueColumn) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Qt calls this when an edit is committed and not when it is cancelled, hence the false. The
    // model is left alone here, so the cell changes only if the dialog accepts the text.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            dialog_->OnEndLabelEdit(edit->text(), false);
    }

  private:
    QAbstractItemDelegate* painter_;
    CRevalorDlg* dialog_;
};

// The picture of the program and of each listed file.
QIcon ProgramIcon() {
    return QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
}
QIcon FileIcon() { return QApplication::style()->standardIcon(QStyle::SP_FileIcon); }

}  // namespace

// DropFiles and OnOK touch the value field only after this passes. The size is tested first, so a
// short file is turned away before its type code is read.
bool IsEventFile(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= kMinEventFileSize &&
           GetU16BE(&bytes[kTypeCodeOffset]) == TimeStampFile::kEventType;
}

// Puts an underscore before the file name and keeps the folder: "/data/run.dtf" has its last slash
// at 5, so "/data/" + "_" + "run.dtf". Without a separator cut is -1 and the underscore leads the
// whole text.
QString DefaultNewPath(const QString& source) {
    qsizetype cut = source.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = std::max(cut, source.lastIndexOf(QLatin1Char('\\')));
    // A drive-relative name such as "C:run.dtf" has no slash, so the colon ends the folder part
    // and the result is "C:_run.dtf".
    cut = std::max(cut, source.lastIndexOf(QLatin1Char(':')));
#endif
    return source.left(cut + 1) + QLatin1Char('_') + source.mid(cut + 1);
}

// Infinities and NaN pass, as a float has its own; what fails is a finite number that would turn
// into infinity.
bool FitsFloat(double value) { return !std::isfinite(value) || std::fabs(value) <= FLT_MAX; }

// Reads the number at the start of the text and ignores what follows: "12abc" gives 12, and text
// without a number gives 0 and still succeeds. False means too large for a float, and value is
// then left unchanged.
bool LeadingNumber(const QString& text, double& value) {
    const std::string bytes = text.toStdString();
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    double parsed = 0;
    std::from_chars_result r{};
    // At least one hex digit must follow the prefix: "0x1A" gives 26, while "0xg" goes to the
    // decimal branch and reads as the 0 before the x.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(p[2]))) {
        // from_chars does not accept the 0x prefix itself, so reading starts after it.
        r = std::from_chars(p + 2, end, parsed, std::chars_format::hex);
        // Too large for a double, unless the binary exponent was negative.
        if (r.ec == std::errc::result_out_of_range) {
            const std::string_view read(p, static_cast<std::size_t>(r.ptr - p));
            if (read.find("p-") == std::string_view::npos &&
                read.find("P-") == std::string_view::npos)
                return false;
            parsed = 0;
        }
    } else {
        r = std::from_chars(p, end, parsed, std::chars_format::general);
        // from_chars reports too large and too small with the same error and leaves parsed
        // untouched, so the text has to tell which it was. A number too small becomes 0.
        if (r.ec == std::errc::result_out_of_range) {
            if (Overflows(p, end)) return false;
            parsed = 0;
        }
    }
    if (r.ec == std::errc::invalid_argument) parsed = 0;
    if (!FitsFloat(parsed)) return false;
    value = parsed;
    return true;
}

// ---- about box ----

CRevalorAboutDlg::CRevalorAboutDlg(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    // Without a given parent the active window is used, so the box still opens over the program's
    // window.
    setObjectName(QString::number(kIDD));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QString::fromUtf8(kVersion), this), 1, Qt::AlignVCenter);
    layout->addSpacing(24);
    auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), 1);
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- the dialog ----

CRevalorDlg::CRevalorDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(kIDD));
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    applyToAll_ = Named(new QCheckBox(QStringLiteral("Apply Value to ALL:"), this), kIdApplyToAll);
    value_ = Named(new QLineEdit(this), kIdValue);
    value_->setFixedWidth(12 * std::max(1, fontMetrics().averageCharWidth()));
    about_ = Named(new QPushButton(QString::fromUtf8(kAboutMenu), this), kIdmAboutBox);
    convert_ = Named(new QPushButton(QStringLiteral("&Convert Files"), this), kIdOk);
    // With auto-default off, neither button takes over as default when it gets the focus, and
    // Return keeps meaning Convert.
    about_->setAutoDefault(false);
    convert_->setAutoDefault(false);
    convert_->setDefault(true);
    top->addWidget(applyToAll_);
    top->addWidget(value_);
    top->addStretch(1);
    top->addWidget(about_);
    top->addWidget(convert_);
    layout->addLayout(top);

    listLabel_ = new QLabel(QString::fromUtf8(kListLabel), this);
    layout->addWidget(listLabel_);
    m_List = Named(new CListBoxCtrl(this), kIdList);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    m_List->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_List->header()->setSectionsClickable(false);
    // The list's own delegate is fetched as the argument before it is replaced, so the new one can
    // go on painting through it.
    m_List->setItemDelegate(new LabelEditDelegate(m_List->itemDelegate(), this, m_List));
    layout->addWidget(m_List, 1);

    auto* bottom = new QHBoxLayout;
    fileNameLabel_ = new QLabel(QStringLiteral("New Filename:"), this);
    fileName_ = Named(new QLineEdit(this), kIdFileName);
    bottom->addWidget(fileNameLabel_);
    bottom->addWidget(fileName_, 1);
    layout->addLayout(bottom);
    // 344 x 151 dialog units.
    resize(560, 250);

    // clicked, unlike toggled, is not sent when UpdateData sets the box from code, so only the
    // user's click rewrites the values.
    connect(applyToAll_, &QCheckBox::clicked, this, &CRevalorDlg::OnApplyToAll);
    connect(value_, &QLineEdit::textChanged, this, &CRevalorDlg::OnValueChange);
    // textChanged is also sent when OnListClick puts another path in the field, so the row is
    // noted then as well.
    connect(fileName_, &QLineEdit::textChanged, this, &CRevalorDlg::OnFileNameChange);
    // Return in the field stores the path before the default button converts.
    connect(fileName_, &QLineEdit::editingFinished, this, &CRevalorDlg::OnFileNameKillFocus);
    connect(m_List, &QTreeWidget::itemSelectionChanged, this, &CRevalorDlg::OnListClick);
    connect(convert_, &QPushButton::clicked, this, &CRevalorDlg::OnOK);
    connect(about_, &QPushButton::clicked, this, [this] { OnSysCommand(kIdmAboutBox); });
}

CRevalorDlg::~CRevalorDlg() = default;

int CRevalorDlg::DoModal() {
    OnInitDialog();
    return platform::CurrentUi().ExecDialog(*this);
}

void CRevalorDlg::OnInitDialog() {
    setWindowIcon(ProgramIcon());
    m_List->SetSmallImage(FileIcon());
    m_List->InsertColumn(kNewValueColumn, QStringLiteral("New Value"), 80);
    m_List->InsertColumn(kOldValueColumn, QStringLiteral("Old Value"), 80);
    m_List->InsertColumn(kPathColumn, QStringLiteral("Pathname"), 300);
    UpdateData(false);
    fileName_->setEnabled(false);
    value_->setEnabled(false);
    convert_->setEnabled(false);
    // With no files yet this leaves the selection and the path field empty and m_CurrentRow at 0.
    OnListClick();
}

// False copies the members to the widgets, true reads them back. Reading returns false if the
// value is refused, and m_Value then keeps the last accepted number.
bool CRevalorDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        // Writing the field must not read it back as a change.
        const QSignalBlocker quiet(value_);
        value_->setText(QString::fromStdString(platform::GeneralText(m_Value, kDoubleDigits)));
        applyToAll_->setChecked(m_ApplyToAll != 0);
        fileName_->setText(m_FileName);
        return true;
    }
    // The box and the path are stored before the value is checked, so callers that ignore the
    // result still find these two up to date.
    m_ApplyToAll = applyToAll_->isChecked() ? 1 : 0;
    m_FileName = fileName_->text();
    double value = 0;
    if (!ReadDouble(this, value_, value)) return false;
    // A float cannot hold it: writing it would store infinity.
    if (!FitsFloat(value)) return RefuseField(this, value_, FloatRangeText());
    m_Value = value;
    return true;
}

void CRevalorDlg::OnSysCommand(unsigned id) {
    if ((id & 0xFFF0u) != kIdmAboutBox) return;
    CRevalorAboutDlg about(this);
    platform::CurrentUi().ExecDialog(about);
}

void CRevalorDlg::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void CRevalorDlg::dropEvent(QDropEvent* event) { DropFiles(TakeDroppedFiles(event)); }

void CRevalorDlg::DropFiles(const QStringList& paths) {
    // Brings m_ApplyToAll and m_Value up to date, as they decide the new value of each file below.
    UpdateData(true);
    {
        // While rows and entries are rebuilt they are out of step; a selection signal in between
        // would let OnListClick look up an entry that is not there yet.
        const QSignalBlocker quiet(m_List);
        m_Entries.clear();
        m_List->DeleteAllItems();
        for (const QString& path : paths) {
            std::vector<std::uint8_t> bytes;
            // Files that cannot be read or are not event files are skipped without a message and
            // get neither a row nor an entry.
            if (!platform::ReadWholeFile(path.toStdString(), bytes) || !IsEventFile(bytes))
                continue;
            CValueEntry entry;
            entry.m_SourcePath = path;
            entry.m_NewPath = DefaultNewPath(path);
            entry.m_OldValue = GetFloatBE(&bytes[kValueOffset]);
            entry.m_NewValue = m_ApplyToAll ? m_Value : entry.m_OldValue;
            const int row = m_List->InsertItem(m_List->GetItemCount(), GText(entry.m_NewValue));
            // Tree items are not editable by default, and without this flag the edit triggers set
            // on the list would do nothing.
            m_List->topLevelItem(row)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                                Qt::ItemIsEditable);
            m_List->SetItemText(row, kOldValueColumn, GText(entry.m_OldValue));
            m_List->SetItemText(row, kPathColumn, path);
            // Added in the same pass as its row, which keeps row and entry numbers equal.
            m_Entries.push_back(entry);
        }
    }
    const bool any = !m_Entries.empty();
    fileName_->setEnabled(any);
    convert_->setEnabled(any);
    // A drop replaces the list, so the row remembered from the old one could lie past the end of
    // the new.
    m_CurrentRow = 0;
    SelectRow(0);
    // SelectRow keeps the selection handler quiet, so the path field is filled by this direct
    // call.
    OnListClick();
}

int CRevalorDlg::SelectedRow() const { return m_List->GetNextSelectedItem(-1); }

// Selects without setting off OnListClick: the flag makes the handler return at once. The earlier
// flag is put back, not simply cleared, so a nested call does not end the outer one's protection.
// A row that does not exist clears the selection.
void CRevalorDlg::SelectRow(int row) {
    const bool was = inListClick_;
    inListClick_ = true;
    if (QTreeWidgetItem* item = m_List->topLevelItem(row))
        m_List->setCurrentItem(item, 0,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_List->clearSelection();
    inListClick_ = was;
}

void CRevalorDlg::OnListClick() {
    if (inListClick_) return;
    // Clicking an empty part of the list drops the selection; the last row is selected again, so a
    // filled list keeps one row chosen.
    if (SelectedRow() < 0) SelectRow(m_CurrentRow);
    m_CurrentRow = SelectedRow();
    if (m_CurrentRow < 0) {
        // Reached when the list is empty. The index goes back to 0 so that it is never left at -1.
        m_CurrentRow = 0;
        SelectRow(0);
        fileName_->clear();
    } else {
        fileName_->setText(m_Entries[static_cast<std::size_t>(m_CurrentRow)].m_NewPath);
    }
}

void CRevalorDlg::OnEndLabelEdit(const QString& text, bool cancelled) {
    UpdateData(true);
    const int row = SelectedRow();
    if (row < 0) {
        SelectRow(0);
        return;
    }
    // While one value applies to all files, a cell edit is dropped, since ShowNewValues and OnOK
    // use m_Value.
    if (m_ApplyToAll || cancelled) return;
    // Text that does not begin with a digit counts as zero: "abc" shows and stores 0. "12 kg"
    // begins with one, so the cell shows it as typed and the entry gets 12.
    const bool number =
        !text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
    const QString shown = number ? text : QStringLiteral("0");
    double value = 0;
    // A number out of range leaves both the cell and the entry as they were.
    if (!LeadingNumber(shown, value)) {
        ShowFieldMessage(this, FloatRangeText());
        return;
    }
    m_List->SetItemText(row, kNewValueColumn, shown);
    m_Entries[static_cast<std::size_t>(row)].m_NewValue = value;
}

// Overwrites values typed for single rows: with common set each row gets m_Value, otherwise each
// goes back to the value read from its file.
void CRevalorDlg::ShowNewValues(bool common) {
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        CValueEntry& entry = m_Entries[i];
        entry.m_NewValue = common ? m_Value : entry.m_OldValue;
        m_List->SetItemText(static_cast<int>(i), kNewValueColumn, GText(entry.m_NewValue));
    }
}

void CRevalorDlg::OnApplyToAll() {
    UpdateData(true);
    value_->setEnabled(m_ApplyToAll != 0);
    ShowNewValues(m_ApplyToAll != 0);
}

void CRevalorDlg::OnValueChange() {
    // Runs on each change of the text, so it leaves early when no row would show the result,
    // before the field is validated.
    if (!applyToAll_->isChecked() || m_Entries.empty()) return;
    UpdateData(true);
    // If the text was refused, m_Value still holds the last accepted number and the rows show
    // that.
    if (m_ApplyToAll) ShowNewValues(true);
}

// Remembers which row the text belongs to, so that OnFileNameKillFocus stores the path there
// whatever is selected by then.
void CRevalorDlg::OnFileNameChange() { m_FileNameRow = SelectedRow(); }

void CRevalorDlg::OnFileNameKillFocus() {
    UpdateData(true);
    // The row is -1 if nothing was selected when the text changed, and may lie past the end after
    // a smaller drop; in both cases there is no entry to store the path in.
    if (m_FileNameRow >= 0 && m_FileNameRow < static_cast<int>(m_Entries.size()))
        m_Entries[static_cast<std::size_t>(m_FileNameRow)].m_NewPath = m_FileName;
}

void CRevalorDlg::OnOK() {
    // A common value that was refused converts nothing.
    if (!UpdateData(true)) return;
    platform::UiServices& ui = platform::CurrentUi();
    const QString caption = QString::fromUtf8(kCaption);
    if (ui.MessageBox(this, QString::fromUtf8(kConfirm), caption, MessageButtons::YesNo,
                      MessageIcon::None) != platform::kIdYes)
        return;
    bool errors = false;
    if (!m_Entries.empty()) {
        // The override cursor is a stack, so this call needs its restoreOverrideCursor. A failing
        // file uses continue and stays in the loop, which keeps the two paired.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (const CValueEntry& entry : m_Entries) {
            std::vector<std::uint8_t> bytes;
            // The file may have changed since it was dropped.
            const double value = m_ApplyToAll ? m_Value : entry.m_NewValue;
            if (!platform::ReadWholeFile(entry.m_SourcePath.toStdString(), bytes) ||
                !IsEventFile(bytes) || !FitsFloat(value)) {
                // One bad file does not stop the rest; the failure is remembered and reported once
                // at the end.
                errors = true;
                continue;
            }
            // Just the float's bytes change and the rest is written as read. The cast rounds to
            // the nearest float, and FitsFloat has already ruled out finite numbers beyond its
            // range.
            PutFloatBE(static_cast<float>(value), &bytes[kValueOffset]);
            // Through a file beside the target, so a source named as its own output survives a
            // failed write.
            if (!platform::WriteFileAtomically(entry.m_NewPath.toStdString(), bytes)) errors = true;
        }
        QApplication::restoreOverrideCursor();
    }
    // Neither outcome closes the dialog: the list stays, so the files can be converted again with
    // other values or paths.
    if (errors)
        ui.MessageBox(this, QString::fromUtf8(kErrors), caption, MessageButtons::Ok,
                      MessageIcon::None);
    else
        ui.MessageBox(this, QString::fromUtf8(kComplete), caption, MessageButtons::Ok,
                      MessageIcon::Information);
}

}  // namespace pallix
