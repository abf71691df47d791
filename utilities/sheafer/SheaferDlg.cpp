/*
 * Runs a batch export of data files to delimited text from a dialog. Files browsed or dropped
 * replace one input list, which stays unchecked until OnExport walks it, opens each file, builds a
 * graph view from it and writes that view's series group beside the input. The three choices exist
 * both as controls and as members: the constructor loads the members from the profile store and
 * shows them, ReadControls takes them back before an export or a reject, and the destructor stores
 * the members, not the controls.
 */
#include "utilities/sheafer/SheaferDlg.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/LoggerFamilies.h"
#include "datamodel/LoggerFile.h"
#include "datamodel/MeasArray.h"
#include "export/SeriesGroup.h"
#include "graph/GraphBuilders.h"
#include "graph/LGView.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "services/DialogControls.h"
#include "services/FileDrop.h"
#include "services/FileOpenSaveDlg.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/ExportPreferencesDlg.h"

namespace pallix {

namespace {

// Looked up on each call, so the profile that main installs before making the dialog is the one
// used.
platform::SettingsStore& Store() { return platform::SettingsStore::Profile(); }

}  // namespace

bool CSheaferDlg::KnowsFamily(std::uint16_t type) {
    // Sheafer's data files are those told apart by the type code of their header; tagged
    // files (told by their magic) and transfer-device images (never a data file of their
    // own) are passed over like files that do not open.
    const LoggerFamily* family = FindLoggerFamily(type);
    // An unknown type code finds no family and is refused, as is a family without a model name.
    return family && family->fileByTypeByte && family->modelName;
}

void CSheaferDlg::LoadSettings(CApplicationPreferences& settings) {
    // Set before LoadAll, so that the section is already in place when the date settings are read.
    settings.m_Export.m_ExportDateTime.SetDisplaySection(CDateTimePreferences::kDefaultSection);
    settings.LoadAll("");
}

CSheaferDlg::CSheaferDlg(CApplicationPreferences& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAcceptDrops(true);

    auto* format = new QGroupBox(QStringLiteral("Export Format:"), this);
    auto* radios = new QVBoxLayout(format);
    // The three radios share the group box as parent, which is what makes Qt keep them mutually
    // exclusive.
    excel_ = Named(new QRadioButton(QStringLiteral("&Excel"), format), kIdExcel);
    lotus_ = Named(new QRadioButton(QStringLiteral("&Lotus"), format), kIdLotus);
    custom_ = Named(new QRadioButton(QStringLiteral("&Custom"), format), kIdCustom);
    for (QRadioButton* radio : {excel_, lotus_, custom_}) {
        radios->addWidget(radio);
        // clicked fires for the user only, not for setChecked, so WriteControls has to call the
        // handler itself.
        connect(radio, &QRadioButton::clicked, this, &CSheaferDlg::OnExportModelClicked);
    }
    properties_ =
        Named(new QPushButton(QStringLiteral("Export &Properties"), format), kIdExportProperties);
    radios->addWidget(properties_);
    connect(properties_, &QPushButton::clicked, this, &CSheaferDlg::OnExportProperties);

    auto* inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("Input Files:"), this));
    files_ = Named(new QLabel(this), kIdInputFiles);
    files_->setFrameShape(QFrame::StyledPanel);
    files_->setMinimumWidth(300);
    // Without this, Qt could take a file name that looks like markup for rich text.
    files_->setTextFormat(Qt::PlainText);
    inputs->addWidget(files_, 1);
    auto* browse = Named(new QPushButton(QStringLiteral("..."), this), kIdBrowse);
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, &CSheaferDlg::OnBrowse);
    inputs->addWidget(browse);

    sameFile_ = Named(
        new QCheckBox(QStringLiteral("Place Series Info In Same File With Exported Data"), this),
        kIdSameFile);
    showDialog_ = Named(new QCheckBox(QStringLiteral("&Show Export Dialog"), this), kIdShowExpDlg);
    auto* exportButton = Named(new QPushButton(QStringLiteral("&EXPORT"), this), kIdExport);
    // Enter starts the export. The dialog stays open afterwards, so another batch can follow.
    exportButton->setDefault(true);
    connect(exportButton, &QPushButton::clicked, this, &CSheaferDlg::OnExport);
    auto* about = new QPushButton(QStringLiteral("&About Sheafer..."), this);
    connect(about, &QPushButton::clicked, this, &CSheaferDlg::OnAbout);

    auto* right = new QVBoxLayout;
    right->addLayout(inputs);
    right->addWidget(sameFile_);
    right->addWidget(showDialog_);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(about);
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    right->addLayout(buttons);
    auto* row = new QHBoxLayout(this);
    row->addWidget(format);
    row->addLayout(right, 1);

    // The choices of the last run, the current ones as defaults.
    m_ExportModel = Store().GetProfileInt(kSection, "ExportModel", m_ExportModel);
    // With nothing stored yet, the choices stay Excel, no export dialog and series info in the
    // same file.
    m_ShowExpDlg = Store().GetProfileInt(kSection, "ShowExpDlg", m_ShowExpDlg);
    m_SameFile = Store().GetProfileInt(kSection, "SameFile", m_SameFile);
    WriteControls();
}

CSheaferDlg::~CSheaferDlg() {
    bool ok = Store().WriteProfileInt(kSection, "ExportModel", m_ExportModel);
    // The write stands left of && so that it runs even when an earlier one failed.
    ok = Store().WriteProfileInt(kSection, "ShowExpDlg", m_ShowExpDlg) && ok;
    ok = Store().WriteProfileInt(kSection, "SameFile", m_SameFile) && ok;
    (void)ok;
}

void CSheaferDlg::ReadControls() {
    // Excel is the fallback: a stored model of 7 checks no radio when the dialog opens and is read
    // back here as kExcel.
    m_ExportModel = lotus_->isChecked() ? kLotus : custom_->isChecked() ? kCustom : kExcel;
    m_ShowExpDlg = showDialog_->isChecked() ? 1 : 0;
    m_SameFile = sameFile_->isChecked() ? 1 : 0;
}

void CSheaferDlg::WriteControls() {
    // Qt refuses to uncheck the checked radio of an exclusive group; the old one is cleared when
    // the new one is checked.
    excel_->setChecked(m_ExportModel == kExcel);
    lotus_->setChecked(m_ExportModel == kLotus);
    custom_->setChecked(m_ExportModel == kCustom);
    showDialog_->setChecked(m_ShowExpDlg != 0);
    sameFile_->setChecked(m_SameFile != 0);
    OnExportModelClicked();
}

void CSheaferDlg::reject() {
    // What is on screen is what is kept.
    ReadControls();
    // Escape and the window's close button both arrive here, so the destructor later stores what
    // was just read.
    QDialog::reject();
}

void CSheaferDlg::OnExportModelClicked() { properties_->setEnabled(custom_->isChecked()); }

void CSheaferDlg::OnExportProperties() {
    CExportPreferences& record = settings_.m_Export;
    // The editor works on the record itself; Cancel takes its own values back, while what
    // the editors it opened saved stays.
    CExportPreferences before;
    before.Copy(record);
    CExportPreferencesDlg editor(&record, this);
    if (platform::CurrentUi().ExecDialog(editor) != platform::kIdOk) {
        // The two nested records go from the live record into the snapshot first. Copying the
        // snapshot back then undoes the editor's own fields and keeps the nested changes; in the
        // reverse order those would be lost.
        before.m_ExportDateTime.Copy(record.m_ExportDateTime);
        before.m_ExportInfo.Copy(record.m_ExportInfo);
        record.Copy(before);
        return;
    }
    // A setting that did not reach the store is told, not taken for saved.
    if (!record.Save("")) CPreferences::ShowSaveFailed(QString::fromLatin1(kCaption));
}

void CSheaferDlg::SetInputFiles(const QStringList& paths) {
    inputs_ = paths;
    QString shown;
    // Only the label drops the folders: /data/a.dtf is shown as "a.dtf", while inputs_ keeps the
    // full path for the export.
    for (const QString& path : inputs_)
        shown += QLatin1Char('"') + QFileInfo(path).fileName() + QStringLiteral("\" ");
    files_->setText(shown);
}

void CSheaferDlg::OnBrowse() {
    const QString folder =
        QString::fromStdString(Store().GetProfileString(kPersistSection, "dtfPersistPath", ""));
    CFileOpenSaveDlg dialog(true, QStringLiteral("dtf"), QString(),
                            QString::fromLatin1(kBrowseFilter), nullptr);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (platform::CurrentUi().ExecDialog(dialog) != platform::kIdOk) return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return;
    // Reached only after a real choice, so a cancelled dialog leaves the remembered folder alone.
    Store().WriteProfileString(kPersistSection, "dtfPersistPath",
                               QFileInfo(chosen.first()).absolutePath().toStdString() + "/");
    SetInputFiles(chosen);
}

QString CSheaferDlg::OutputPath(const QString& input) {
    // Without a slash this is -1, which gives an empty folder and the whole input as the name.
    const int slash = static_cast<int>(input.lastIndexOf(QLatin1Char('/')));
    const QString folder = input.left(slash + 1);
    QString name = input.mid(slash + 1);
    const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
    // The dot is sought in the name alone, so one in a folder name does not count. "run.1.dtf"
    // gives "run.1.txt", ".dtf" gives ".dtf.txt".
    if (dot > 0 && dot < name.size() - 1) name.truncate(dot);
    return folder + name + QStringLiteral(".txt");
}

void CSheaferDlg::OnExport() {
    // Taken once before the loop; from here the members steer the exports.
    ReadControls();
    // One object serves the whole batch; the image, view and group taken from it are used up
    // before the next OpenPath.
    CLoggerDatafile datafile;
    for (const QString& input : inputs_) {
        const QString output = OutputPath(input);
        // A text input must never be replaced by its own export.
        if (QFileInfo(output).absoluteFilePath() == QFileInfo(input).absoluteFilePath()) continue;
        // A file that fails to open, by result or by exception, is passed over silently so that
        // the rest still get exported.
        try {
            if (!datafile.OpenPath(input.toStdString())) continue;
        } catch (const std::exception&) {
            continue;
        }
        LoggerFile* image = datafile.GetLoggerFile();
        // The null test must come before GetLoggerType, which is called through the pointer.
        if (!datafile.IsParsed() || !image || !KnowsFamily(image->GetLoggerType())) continue;
        std::unique_ptr<LGView> view;
        if (std::unique_ptr<MeasArray> array = BuildMeasArray(*image)) {
            // Every entry is marked shown before the view is built from the array. An image that
            // yields no array gets its view from MakeGraphView instead.
            for (std::uint16_t i = 0; i < array->GetCount(); ++i) (*array)[i].shown = 1;
            view = BuildGraphView(*image, *array);
        } else {
            view = MakeGraphView(*image);
        }
        if (!view || !view->GetSeriesGroup()) continue;
        CSeriesGroup group(view->GetSeriesGroup());
        group.SetPlainExportDialog(true);
        const std::string path = output.toStdString();
        const bool show = m_ShowExpDlg != 0;
        const bool same = m_SameFile != 0;
        switch (m_ExportModel) {
            case kExcel:
                group.ExportExcelText(path, show, same, true);
                break;
            case kLotus:
                group.ExportLotusText(path, show, same, true);
                break;
            // ReadControls yields only three models, so this branch stands for kCustom.
            default:
                group.ExportCustomText(path, show, same, true,
                                       CSeriesGroup::CExportThreadParam::kAsSettingsSay, false,
                                       true, nullptr);
                break;
        }
    }
}

void CSheaferDlg::OnAbout() {
    platform::CurrentUi().MessageBox(
        this, QStringLiteral("Sheafer Version 4.54\n\nPart of the Pallix suite."),
        QStringLiteral("About Sheafer 4.54"), platform::MessageButtons::Ok,
        platform::MessageIcon::Information);
}

void CSheaferDlg::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

// A drop replaces the list just as Browse does; nothing is opened until the export is started.
void CSheaferDlg::dropEvent(QDropEvent* event) { SetInputFiles(TakeDroppedFiles(event)); }

}  // namespace pallix
