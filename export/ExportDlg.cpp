/*
 * Runs the export dialog and its multi-file companion: the user picks series in a list, sees the
 * first rows as they would be written, and leaves with a choice the caller can act on. A selection
 * change goes to Update, which rebuilds the group's selection and a preview group of the same
 * series; row counts, times and sample lines are then worked out from that preview. The settings
 * belong to the series group and are shared, not copied. CExportMultiDlg asks for a number of
 * points per file and hands it back through its parent dialog. In both dialogs UpdateData(false)
 * fills the controls and UpdateData(true) reads them.
 */
#include "export/ExportDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <string>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/NAryTree.h"
#include "export/SeriesGroup.h"
#include "export/TextExport.h"
#include "graph/LGSeries.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"
#include "services/preferences/DataExchange.h"
#include "services/preferences/ExportPreferences.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

namespace {

void ShowError(QWidget* parent, const char* text) {
    platform::CurrentUi().MessageBox(parent, QString::fromUtf8(text),
                                     QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

// The value text of the first entry with the item code, or empty.
std::string ItemText(const CNAryTree* tree, std::int32_t itemCode) {
    if (!tree) return {};
    // An explicit stack walks the tree depth first, so a deep tree costs heap memory and not call
    // depth.
    std::vector<const CNAryNode*> stack;
    if (tree->GetRoot()) stack.push_back(tree->GetRoot());
    while (!stack.empty()) {
        const CNAryNode* node = stack.back();
        stack.pop_back();
        if (node->GetValue().GetItemCode() == itemCode) return node->GetValue().GetValueText();
        // Children go on the stack last to first so that they come off in order. With children A
        // and B, B is pushed before A, and the whole of A's subtree is searched before B, which is
        // what makes the result the first match.
        for (std::size_t i = node->GetChildCount(); i-- > 0;) stack.push_back(&node->GetChild(i));
    }
    return {};
}

// The half second travels apart from the whole seconds, as a 1 or 0 in the second argument.
QString DateTimeText(const CExportPreferences& settings, double time) {
    const CSeriesGroup::RowTime split = CSeriesGroup::SplitRowTime(time);
    return platform::FromWindows1252(
        settings.GetDateTimeText(split.seconds, split.halfSecond ? 1 : 0));
}

QLabel* ValueLabel(int id, QWidget* parent) {
    auto* label = Named(new QLabel(parent), id);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// The index is the sample line: 0 for the heads, 1 and 2 for the data rows. ShowSampleLines and
// Text both rely on this order.
constexpr int kSampleIds[3] = {CExportDlg::kIdSampleHead, CExportDlg::kIdSampleFirst,
                               CExportDlg::kIdSampleSecond};

// Id 500 and column 2 give "500.2". The dot keeps id and column apart and keeps a cell's name from
// matching a plain numeric id, which SetText and Text search for.
QString SampleCellName(int id, int column) {
    return QString::number(id) + QLatin1Char('.') + QString::number(column);
}

// The fields of a line as the export writes it: split at the separator outside double
// quotes, each field keeping its quotes.
std::vector<QString> SplitFields(const QString& line, QChar separator) {
    // Starting with one field means an empty line yields one empty field, and a trailing separator
    // yields an empty last field.
    std::vector<QString> fields(1);
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"') && separator != QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            fields.emplace_back();
            continue;
        }
        fields.back() += c;
    }
    return fields;
}

// Three rows of a line's height each, however many of them hold text.
QGridLayout* SampleGrid(QWidget* cells) {
    auto* grid = new QGridLayout(cells);
    const QFontMetrics metrics(cells->font());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2 * std::max(1, metrics.averageCharWidth()));
    grid->setVerticalSpacing(0);
    // The minimum heights hold the space of empty lines, so the sample box keeps its size when
    // nothing is selected.
    for (int row = 0; row < 3; ++row) grid->setRowMinimumHeight(row, metrics.height());
    return grid;
}

}  // namespace

// The group is borrowed and has to outlive the dialog. Without one, settings_ is null too, and the
// methods that need either return early or show empty values.
CExportDlg::CExportDlg(bool allowPreferences, CSeriesGroup* group, QWidget* parent)
    : QDialog(parent),
      settings_(group ? &group->GetSettings() : nullptr),
      group_(group),
      allowPreferences_(allowPreferences) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName(QString::number(kIDD));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const QFontMetrics metrics(font());
    const int unitX = std::max(1, metrics.averageCharWidth());

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);

    auto* data = new QGroupBox(QStringLiteral("Data"), this);
    auto* dataLayout = new QVBoxLayout(data);
    auto* facts = new QGridLayout;
    const auto addFact = [&](int row, int column, const char* text, int id, int span) {
        auto* label = new QLabel(QString::fromUtf8(text), data);
        facts->addWidget(label, row, column);
        facts->addWidget(ValueLabel(id, data), row, column + 1, 1, span);
    };
    // The group's name may take the whole row.
    addFact(0, 0, "Series Group:", kIdGroupName, 3);
    addFact(1, 0, "Start Time:", kIdStartTime, 1);
    addFact(1, 2, "End Time:", kIdEndTime, 1);
    addFact(2, 0, "Total Points:", kIdTotalPoints, 1);
    addFact(2, 2, "Export Points:", kIdExportPoints, 1);
    facts->setColumnStretch(1, 1);
    facts->setColumnStretch(3, 1);
    facts->setColumnMinimumWidth(1, 22 * unitX);
    facts->setColumnMinimumWidth(3, 22 * unitX);
    dataLayout->addLayout(facts);

    list_ = Named(new QTreeWidget(data), kIdList);
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Points")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setColumnWidth(0, kNameWidth);
    list_->setColumnWidth(1, kPointsWidth);
    list_->header()->setStretchLastSection(true);
    // Wide enough for both columns and the frame on each side, with a few pixels to spare.
    list_->setMinimumWidth(kNameWidth + kPointsWidth + 2 * list_->frameWidth() + 4);
    list_->setMinimumHeight(7 * metrics.lineSpacing());
    dataLayout->addWidget(list_, 1);

    auto* checks = new QHBoxLayout;
    allSeries_ = Named(new QCheckBox(QStringLiteral("&All Series"), data), kIdAllSeries);
    includeSerial_ =
        Named(new QCheckBox(QStringLiteral("&Include Serial Number In Data Export"), data),
              kIdIncludeSerialNumber);
    checks->addWidget(allSeries_);
    checks->addStretch(1);
    checks->addWidget(includeSerial_);
    dataLayout->addLayout(checks);
    left->addWidget(data, 1);

    auto* sample = new QGroupBox(QStringLiteral("Sample"), this);
    auto* sampleLayout = new QVBoxLayout(sample);
    // The lines stand in columns, each field under its heading; lines wider than the
    // dialog scroll sideways rather than being cut.
    auto* sampleScroll = new QScrollArea(sample);
    sampleScroll->setFrameShape(QFrame::NoFrame);
    sampleScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sampleScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sampleScroll->setWidgetResizable(true);
    sampleCells_ = new QWidget;
    // The scroll area takes ownership of the widget and turns on its background fill, so the call
    // that turns the fill off has to come after this one.
    sampleScroll->setWidget(sampleCells_);
    // On the box's own background, as plain lines would be.
    sampleCells_->setAutoFillBackground(false);
    sampleGrid_ = SampleGrid(sampleCells_);
    // The scroll bar's height is reserved from the start. A long line that brings the bar up then
    // neither covers the third row nor changes the dialog's height.
    sampleScroll->setFixedHeight(sampleCells_->minimumSizeHint().height() +
                                 sampleScroll->horizontalScrollBar()->sizeHint().height());
    sampleLayout->addWidget(sampleScroll);
    left->addWidget(sample);

    auto* buttons = new QVBoxLayout;
    exportButton_ = Named(new QPushButton(QStringLiteral("&Export..."), this), kIdExport);
    multiFile_ = Named(new QPushButton(QStringLiteral("&Multi-File..."), this), kIdMultiFile);
    preferences_ = Named(new QPushButton(QStringLiteral("&Preferences"), this), kIdPreferences);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), kIdCancel);
    help_ = Named(new QPushButton(QStringLiteral("Help"), this), kIdHelp);
    for (QPushButton* button : {exportButton_, multiFile_, preferences_, cancel, help_}) {
        // An auto-default button takes the Enter key while it has the focus. With that off, Enter
        // goes to the default button set below.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    exportButton_->setDefault(true);
    // Help is the application's command, as in every dialog of the suite.
    connect(help_, &QPushButton::clicked, this,
            [] { PreferencesEvents::Instance().RequestHelp(); });
    buttons->addStretch(1);
    top->addLayout(buttons);

    connect(exportButton_, &QPushButton::clicked, this, &CExportDlg::OnExport);
    connect(multiFile_, &QPushButton::clicked, this, &CExportDlg::OnMultiFile);
    connect(preferences_, &QPushButton::clicked, this, &CExportDlg::OnPreferences);
    connect(cancel, &QPushButton::clicked, this, &CExportDlg::OnCancel);
    // Bound to clicked, which a setChecked call does not emit. Update can therefore set this box
    // from the selection without coming back into OnAllSeries.
    connect(allSeries_, &QCheckBox::clicked, this, &CExportDlg::OnAllSeries);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CExportDlg::Update);
}

CExportDlg::~CExportDlg() {
    // The preview borrows the source's series.
    preview_.RemoveAll();
}

// The order matters: OnInitDialog reads kind_ to enable the multi-file button, and its
// UpdateData(false) shows the check box value that OnCreate has just loaded.
int CExportDlg::DoModalForKind(std::int32_t kind) {
    kind_ = kind;
    OnCreate();
    OnInitDialog();
    return platform::CurrentUi().ExecDialog(*this) == QDialog::Accepted ? platform::kIdOk
                                                                        : platform::kIdCancel;
}

void CExportDlg::OnCreate() {
    // The member's present value is passed as the default, so it stands when nothing has been
    // stored.
    m_IncludeSerialNumbers = platform::SettingsStore::Profile().GetProfileInt(
        kRegistrySection, kRegistryValue, m_IncludeSerialNumbers);
}

void CExportDlg::OnInitDialog() {
    UpdateData(false);
    LSeriesGroup* source = group_ ? group_->GetSource() : nullptr;

    // The name comes from the first of three sources that is not empty: the group's own name, the
    // description item in the first series' heritage tree, then the generic text.
    std::string name = source && source->GetName() ? source->GetName() : "";
    LGSeries* first = source ? source->GetSeries(0) : nullptr;
    if (name.empty() && first) name = ItemText(first->GetHeritageTree(), kItemDescription);
    if (name.empty()) name = kGenericGroup;
    SetText(kIdGroupName, platform::FromWindows1252(name));

    preferences_->setEnabled(allowPreferences_);

    // Held to the end of the method, so that filling and selecting the list does not run Update
    // through itemSelectionChanged. The one explicit call below does the work when the rows are
    // complete.
    const QSignalBlocker blocker(list_);
    list_->clear();
    // Emptied together with the list, since Update reads a row's series from here by the row's
    // index.
    rowSeries_.clear();
    for (int i = 0; source && i < source->GetCount(); ++i) {
        LGSeries* series = source->GetSeries(i);
        if (!series) continue;
        const char* seriesName = series->GetName();
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, seriesName && *seriesName ? platform::FromWindows1252(seriesName)
                                                   : QString::fromUtf8(kGenericSeries));
        // The clamp comes before the cast: a count of -1 would otherwise be shown as 4294967295.
        item->setText(1, QString::number(static_cast<std::uint32_t>(
                             std::max<std::int32_t>(series->GetPointCount(), 0))));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        rowSeries_.push_back(series);
    }
    allSeries_->setChecked(true);
    list_->selectAll();
    Update();

    multiFile_->setEnabled(kind_ != kKindExcelFile);
}

void CExportDlg::Update() {
    if (!group_) return;
    // Selection and preview are both cleared and rebuilt from the list, so they cannot drift apart
    // over several changes. The selection stays in the group after the dialog closes.
    group_->ClearSelection();
    preview_.RemoveAll();
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        if (!list_->topLevelItem(row)->isSelected()) continue;
        group_->SelectSeries(row);
        if (row < static_cast<int>(rowSeries_.size())) preview_.AddSeries(rowSeries_[row]);
    }
    // The box follows the list: with two of three series selected it is cleared, and selecting the
    // third sets it again.
    allSeries_->setChecked(group_->GetSelectedCount() == group_->GetSeriesCount());
    ShowSamples();

    // The total counts the rows of the whole source, the export figure those of the preview.
    // Either is left blank, not 0, when there is no series to count.
    LSeriesGroup* source = group_->GetSource();
    SetText(kIdTotalPoints,
            source && source->GetCount() > 0
                ? QString::number(static_cast<std::uint32_t>(CountExportRows(*source)))
                : QString());
    SetText(kIdExportPoints,
            group_->GetSelectedCount() > 0
                ? QString::number(static_cast<std::uint32_t>(CountExportRows(preview_)))
                : QString());
}

void CExportDlg::ShowSamples() {
    if (!settings_) return;
    const char separator = static_cast<char>(settings_->m_DataSeparator & 0xFF);
    // The head line is made even with nothing selected; the other two stay empty until there are
    // rows to show.
    QString lines[3] = {platform::FromWindows1252(FormatTextColumnHeads(preview_, *settings_))};
    QString start, end;
    const bool selected = group_ && group_->GetSelectedCount() > 0;
    const std::int32_t rows = selected ? CountExportRows(preview_) : 0;
    if (selected) {
        const StateTextList states = CollectStateTexts(preview_);
        LSeriesMap map = preview_.MakeMap();
        for (std::int32_t row = 0; row < 2 && row < rows; ++row)
            lines[row + 1] = platform::FromWindows1252(FormatTextRow(
                preview_, map, row, *settings_, preview_.GetCount(), separator, states));
    }
    // The times are those of the first and last preview row, so they follow the selection and not
    // the whole source. Ten rows read rows 0 and 9; the test keeps rows - 1 from becoming -1.
    if (rows > 0) {
        LSeriesMap map = preview_.MakeMap();
        start = DateTimeText(*settings_, preview_.GetRowTimeAt(0, map));
        end = DateTimeText(*settings_, preview_.GetRowTimeAt(rows - 1, map));
    }
    ShowSampleLines(lines);
    // Both are set on each pass, so the times of an earlier selection vanish when nothing is
    // selected.
    SetText(kIdStartTime, start);
    SetText(kIdEndTime, end);
}

void CExportDlg::OnAllSeries() {
    {
        // Without the blocker the change of selection would run Update through the signal and
        // again below. The inner scope releases it before that call.
        const QSignalBlocker blocker(list_);
        if (allSeries_->isChecked()) {
            list_->selectAll();
        } else {
            list_->clearSelection();
        }
    }
    Update();
}

void CExportDlg::OnPreferences() {
    if (!settings_) return;
    // Edits the group's own settings through the shared pointer. The samples are redrawn whatever
    // the outcome, since separator and date style affect each line; the row counts are left as
    // they are.
    settings_->Edit();
    ShowSamples();
}

void CExportDlg::OnMultiFile() {
    if (CountExportRows(preview_) <= 0) {
        NoData();
        return;
    }
    CExportMultiDlg multi(static_cast<std::uint32_t>(CountExportRows(preview_)), this);
    // Cancelling the companion returns to this dialog, which stays open. On OK the points per file
    // have already been stored here through the parent pointer.
    if (multi.DoModal() != platform::kIdOk) return;
    // The plain OK: the check box is read but not remembered.
    UpdateData(true);
    done(QDialog::Accepted);
}

void CExportDlg::OnExport() {
    if (CountExportRows(preview_) <= 0) {
        NoData();
        return;
    }
    // The check box has to be read before WriteIncludeSerialNumber, which stores the member and
    // not the control.
    UpdateData(true);
    WriteIncludeSerialNumber();
    done(QDialog::Accepted);
}

void CExportDlg::OnCancel() {
    // Cancelling gives up the export but still remembers the check box.
    UpdateData(true);
    WriteIncludeSerialNumber();
    done(QDialog::Rejected);
}

bool CExportDlg::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CExportDlg::DoDataExchange(CDataExchange& dx) {
    int include = m_IncludeSerialNumbers;
    DDX_Check(dx, includeSerial_, include);
    m_IncludeSerialNumbers = include;
}

void CExportDlg::ShowSampleLines(const QString (&lines)[3]) {
    // Deleted at once and not through deleteLater: the new cells reuse the same names, and
    // GetSampleCell could otherwise find an old one.
    for (QLabel* cell : sampleCells_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        delete cell;
    // A new grid forgets the columns of the lines before.
    delete sampleGrid_;
    // A widget holds one layout at a time and SampleGrid installs the new one as it is built, so
    // the old grid has to be gone by now.
    sampleGrid_ = SampleGrid(sampleCells_);
    // Decoded from its byte in the same way as the sample lines, so that the two compare equal
    // character by character.
    const QString separator =
        platform::FromWindows1252(std::string(1, static_cast<char>(settings_->m_DataSeparator)));
    const QFontMetrics metrics(sampleCells_->font());
    std::vector<int> widths;
    for (int line = 0; line < 3; ++line) {
        // Kept whole for Text, and stored before the empty check so that a line that has become
        // empty replaces the earlier one.
        sampleLines_[line] = lines[line];
        if (lines[line].isEmpty()) continue;
        const std::vector<QString> fields = SplitFields(lines[line], separator.front());
        // Lines may differ in their number of fields; the widths grow to the longest and new
        // columns start at 0.
        if (widths.size() < fields.size()) widths.resize(fields.size(), 0);
        for (std::size_t column = 0; column < fields.size(); ++column) {
            QString text = fields[column];
            // A separator that shows stays after its field, as in the file.
            if (column + 1 < fields.size() && separator.front() > QLatin1Char(' '))
                text += separator;
            auto* cell = new QLabel(text, sampleCells_);
            cell->setObjectName(SampleCellName(kSampleIds[line], static_cast<int>(column)));
            cell->setTextFormat(Qt::PlainText);
            cell->setTextInteractionFlags(Qt::NoTextInteraction);
            sampleGrid_->addWidget(cell, line, static_cast<int>(column),
                                   Qt::AlignLeft | Qt::AlignVCenter);
            // Measured with the separator included, so each column is as wide as the widest text
            // shown in it across the three lines.
            widths[column] = std::max(widths[column], metrics.horizontalAdvance(text));
        }
    }
    for (std::size_t column = 0; column < widths.size(); ++column)
        sampleGrid_->setColumnMinimumWidth(static_cast<int>(column), widths[column]);
    // The columns keep to the left.
    sampleGrid_->setColumnStretch(static_cast<int>(widths.size()), 1);
}

// Gives null when the line has no such column, or when the line is empty and so has no cells.
QLabel* CExportDlg::GetSampleCell(int id, int column) const {
    return sampleCells_->findChild<QLabel*>(SampleCellName(id, column), Qt::FindDirectChildrenOnly);
}

// The sample ids answer with the stored line, since their labels hold single fields and may leave
// the separator out. Other ids are looked up as labels, and an unknown one gives an empty string.
QString CExportDlg::Text(int id) const {
    for (int line = 0; line < 3; ++line)
        if (id == kSampleIds[line]) return sampleLines_[line];
    const auto* label = findChild<QLabel*>(QString::number(id));
    return label ? label->text() : QString();
}

void CExportDlg::SetText(int id, const QString& text) {
    // An id without a label is passed over silently.
    if (auto* label = findChild<QLabel*>(QString::number(id))) label->setText(text);
}

void CExportDlg::UsePlainForm() {
    plain_ = true;
    // The older form's accelerator is Alt+X.
    exportButton_->setText(QStringLiteral("E&xport..."));
    // An explicit hide outlasts the showing of the dialog, so this can be called before it runs.
    // The list needs its type spelled out because the pointers are of different classes.
    for (QWidget* extra : std::initializer_list<QWidget*>{includeSerial_, preferences_, help_})
        extra->hide();
}

void CExportDlg::WriteIncludeSerialNumber() {
    // The plain form has no such choice to remember.
    if (plain_) return;
    platform::SettingsStore::Profile().WriteProfileInt(kRegistrySection, kRegistryValue,
                                                       m_IncludeSerialNumbers);
}

void CExportDlg::NoData() { ShowError(this, kNoData); }

// The parent serves both as the Qt owner and as the place where the result is stored. It may be
// null, in which case the field starts at 0 and nothing is handed back.
CExportMultiDlg::CExportMultiDlg(std::uint32_t totalPoints, CExportDlg* parent)
    : QDialog(parent), totalPoints_(totalPoints), parent_(parent) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName(QString::number(kIDD));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const int unitX = std::max(1, QFontMetrics(font()).averageCharWidth());

    auto* top = new QHBoxLayout(this);
    auto* fields = new QVBoxLayout;
    auto* grid = new QGridLayout;
    total_ = Named(new QLineEdit(this), kIdTotalPoints);
    total_->setReadOnly(true);
    pointsPerFile_ = Named(new QLineEdit(this), kIdPointsPerFile);
    for (QLineEdit* field : {total_, pointsPerFile_}) field->setFixedWidth(12 * unitX);
    grid->addWidget(new QLabel(QStringLiteral("Number of Data Points:"), this), 0, 0);
    grid->addWidget(total_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Number of Points Per File:"), this), 1, 0);
    grid->addWidget(pointsPerFile_, 1, 1);
    fields->addLayout(grid);
    fields->addWidget(
        new QLabel(QStringLiteral("Numbers will be appended to the ends of the filenames."), this));
    fields->addStretch(1);
    top->addLayout(fields, 1);

    auto* buttons = new QVBoxLayout;
    auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), kIdOk);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), kIdCancel);
    auto* help = Named(new QPushButton(QStringLiteral("Help"), this), kIdHelp);
    for (QPushButton* button : {ok, cancel, help}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    ok->setDefault(true);
    connect(help, &QPushButton::clicked, this, [] { PreferencesEvents::Instance().RequestHelp(); });
    buttons->addStretch(1);
    top->addLayout(buttons);
    // Read once, here, so the parent's form has to be chosen before this dialog is built.
    if (parent && parent->IsPlainForm()) help->hide();

    connect(ok, &QPushButton::clicked, this, &CExportMultiDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CExportMultiDlg::DoModal() {
    UpdateData(false);
    return platform::CurrentUi().ExecDialog(*this) == QDialog::Accepted ? platform::kIdOk
                                                                        : platform::kIdCancel;
}

// Gives false when the exchange has failed, which OnOK takes as the sign to stay open.
bool CExportMultiDlg::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CExportMultiDlg::DoDataExchange(CDataExchange& dx) {
    if (!dx.m_bSaveAndValidate) {
        total_->setText(QString::number(totalPoints_));
        pointsPerFile_->setText(QString::number(parent_ ? parent_->GetPointsPerFile() : 0));
        return;
    }
    bool ok = false;
    const QString text = pointsPerFile_->text().trimmed();
    // A leading minus skips the conversion and leaves ok false, so "-5" is refused like "abc" or
    // an empty field. A number such as 4294967296 converts but fails the range test below.
    const qulonglong value = text.startsWith(QLatin1Char('-')) ? 0 : text.toULongLong(&ok);
    if (!ok || value > std::numeric_limits<std::uint32_t>::max()) {
        ShowError(this, kEnterUnsigned);
        pointsPerFile_->setFocus();
        // Marks the exchange as failed, and the return leaves the parent's value untouched.
        dx.Fail();
        return;
    }
    // More rows per file than there are rows is one file: the worker counts rows per file
    // in 32 signed bits.
    if (parent_)
        parent_->SetPointsPerFile(
            static_cast<std::uint32_t>(std::min<qulonglong>(value, totalPoints_)));
}

void CExportMultiDlg::OnOK() {
    if (!UpdateData(true)) return;
    // Zero is a valid unsigned number and passes the exchange, so it is refused here with a
    // message of its own, and the dialog stays open for another entry.
    if (parent_ && parent_->GetPointsPerFile() == 0) {
        ShowError(this, kZeroPoints);
        return;
    }
    done(QDialog::Accepted);
}

QString CExportMultiDlg::TotalText() const { return total_->text(); }

}  // namespace pallix
