#include "devices/ui/M41ArchiveDlg.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/VexoPlusFile.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/ListBoxCtrl.h"

namespace pallix {

namespace {

// "%m/%d/%y %H:%M:%S" of sample i, then its half second: ".5" or ".0".
QString SampleTimeText(const LoggerFile& image, std::uint32_t i) {
    platform::CalTime t = 0;
    std::uint8_t half = 0;
    image.GetSampleTime(i, t, half);
    std::tm local{};
    if (!platform::ToLocal(t, local)) return {};
    char text[64];
    if (std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local) == 0) return {};
    return QString::fromLatin1(text) + (half ? QStringLiteral(".5") : QStringLiteral(".0"));
}

QString DeploymentText(const CLoggerDatafile& datafile, const LoggerFile& image) {
    if (const auto* plus = dynamic_cast<const VexoPlusFile*>(&image))
        return QString::number(plus->GetDeployment());
    return datafile.GetDeployment() >= 0 ? QString::number(datafile.GetDeployment()) : QString();
}

}  // namespace

CM41ArchiveDlg::CM41ArchiveDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);

    auto* column = new QVBoxLayout(this);
    modelName_ = new QLabel(this);
    modelName_->setObjectName(QString::number(kIdModelName));
    QFont bold = modelName_->font();
    bold.setBold(true);
    modelName_->setFont(bold);
    column->addWidget(modelName_);
    serialNumber_ = new QLabel(this);
    serialNumber_->setObjectName(QString::number(kIdSerialNumber));
    column->addWidget(serialNumber_);

    list_ = new CListBoxCtrl(this);
    list_->setObjectName(QString::number(kIdList));
    list_->SetSmallImage(style()->standardIcon(QStyle::SP_FileIcon));
    list_->header()->setSectionsClickable(false);
    const struct {
        const char* title;
        int width;
        // The widest text the column shows.
        const char* widest;
    } columns[] = {{"Deployment", 70, "Deployment"},
                   {"Start Time", 110, "00/00/00 00:00:00.0"},
                   {"End Time", 110, "00/00/00 00:00:00.0"},
                   {"Points", 48, "000000"},
                   {"Description", 400, ""}};
    // The widths suit the logger software's small system font; a larger font widens a
    // column so that its times are not cut short.
    const QFontMetrics metrics(list_->font());
    const int padding = CListBoxCtrl::kImageWidth + 8;
    for (int i = 0; i < 5; ++i) {
        const int needed =
            metrics.horizontalAdvance(QString::fromLatin1(columns[i].widest)) + padding;
        list_->InsertColumn(i, QString::fromLatin1(columns[i].title),
                            std::max(columns[i].width, needed));
    }
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(list_, 1);

    auto* hint = new QLabel(
        QStringLiteral("To open archived data:\nSelect files from list (hold Ctrl key for multiple "
                       "selections), right-click and select \"Open\"."),
        this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    openAction_ = new QAction(QStringLiteral("&Open Selected Files"), this);
    openAction_->setData(kIdOpenSelected);
    connect(openAction_, &QAction::triggered, this, &CM41ArchiveDlg::OpenSelectedFiles);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &CM41ArchiveDlg::OpenSelectedFiles);
    connect(list_, &QWidget::customContextMenuRequested, this, &CM41ArchiveDlg::ShowContextMenu);

    resize(640, 320);
}

CM41ArchiveDlg::~CM41ArchiveDlg() {
    if (!created_) return;
    const QRect place = frameGeometry();
    platform::SettingsStore& store = platform::SettingsStore::Profile();
    store.WriteProfileInt(kPlaceSection, "x", place.left());
    store.WriteProfileInt(kPlaceSection, "y", place.top());
}

bool CM41ArchiveDlg::Create(QWidget* parent) {
    setParent(parent, windowFlags() | Qt::Dialog);
    if (parent) move(parent->frameGeometry().center() - rect().center());
    created_ = true;
    return true;
}

CLoggerDatafile* CM41ArchiveDlg::GetArchive(int i) const {
    return i >= 0 && i < GetArchiveCount() ? archives_[static_cast<std::size_t>(i)] : nullptr;
}

CLoggerDatafile* CM41ArchiveDlg::GetRowDatafile(int row) const {
    if (!list_->IsValidIndex(row)) return nullptr;
    return GetArchive(static_cast<int>(list_->GetItemData(row)));
}

void CM41ArchiveDlg::SetArchives(const std::vector<CLoggerDatafile*>& archives) {
    list_->DeleteAllItems();
    archives_.assign(archives.size(), nullptr);
    for (std::size_t i = 0; i < archives.size(); ++i) {
        const CLoggerDatafile* source = archives[i];
        if (!source || !source->GetLoggerFile()) continue;
        try {
            kept_.push_back(std::make_unique<CLoggerDatafile>(source->GetLoggerFile()));
        } catch (const CDfException&) {
            // An archive that cannot be read again is one that was not read.
            continue;
        }
        archives_[i] = kept_.back().get();
    }
    UpdateHeader();

    // Rows follow the array; each row keeps its archive's position, as gaps leave rows
    // and positions apart.
    for (std::size_t i = 0; i < archives_.size(); ++i) {
        CLoggerDatafile* datafile = archives_[i];
        if (!datafile) continue;
        LoggerFile& image = *datafile->GetLoggerFile();
        const int row = list_->InsertItem(list_->GetItemCount(), DeploymentText(*datafile, image));
        const std::uint32_t count = image.GetSampleCount();
        list_->SetItemText(row, kColStartTime, SampleTimeText(image, 0));
        list_->SetItemText(row, kColEndTime, SampleTimeText(image, count > 0 ? count - 1 : 0));
        list_->SetItemText(row, kColPoints, QString::number(count));
        list_->SetItemText(row, kColDescription, platform::FromWindows1252(image.GetDescription()));
        list_->SetItemData(row, i);
    }
}

void CM41ArchiveDlg::UpdateHeader() {
    // The first archive read names the logger; without one the texts of an earlier
    // logger must not stay.
    m_ModelName.clear();
    m_SerialNumber.clear();
    for (CLoggerDatafile* datafile : archives_) {
        if (!datafile) continue;
        LoggerFile& image = *datafile->GetLoggerFile();
        m_ModelName = platform::FromWindows1252(image.GetModelName());
        m_SerialNumber = QStringLiteral("Serial Number: %1").arg(image.GetSerialNumber());
        break;
    }
    modelName_->setText(m_ModelName);
    serialNumber_->setText(m_SerialNumber);
}

QString CM41ArchiveDlg::ProposedName(CLoggerDatafile& datafile) const {
    LoggerFile* image = datafile.GetLoggerFile();
    if (!image) return {};
    const std::string description = image->GetDescription();
    if (!description.empty()) return platform::FromWindows1252(description);
    char when[64] = "";
    std::tm local{};
    if (platform::ToLocal(Now(), local))
        std::strftime(when, sizeof when, "%m_%d_%y %H_%M_%S", &local);
    char name[128];
    std::snprintf(name, sizeof name, "DeviceNum %lu  -  SaveDate %s",
                  static_cast<unsigned long>(image->GetSerialNumber()), when);
    return QString::fromLatin1(name);
}

void CM41ArchiveDlg::OpenSelectedFiles() {
    if (!openArchive_) return;
    // The rows to open are taken first: opening shows other windows, which may change
    // the selection.
    std::vector<CLoggerDatafile*> chosen;
    for (int row = 0; row < list_->GetItemCount(); ++row)
        if (list_->IsItemSelected(row))
            if (CLoggerDatafile* datafile = GetRowDatafile(row)) chosen.push_back(datafile);
    for (CLoggerDatafile* datafile : chosen) {
        try {
            openArchive_(*datafile, ProposedName(*datafile));
        } catch (const std::exception&) {
            platform::CurrentUi().MessageBox(
                this, QString::fromLatin1(kOpenFailure), QGuiApplication::applicationDisplayName(),
                platform::MessageButtons::Ok, platform::MessageIcon::None);
            break;
        }
    }
}

void CM41ArchiveDlg::ShowContextMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(openAction_);
    menu.exec(list_->viewport()->mapToGlobal(at));
}

void CM41ArchiveDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
    list_->setFocus();
}

void CM41ArchiveDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (QWidget* owner = parentWidget()) owner->activateWindow();
}

}  // namespace pallix
