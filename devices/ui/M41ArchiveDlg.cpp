/*
 * Lists a logger's archived deployments and finds the data file behind each row. SetArchives
 * copies the source files, keeps pointers to the copies in source order, then refreshes the header
 * and adds the rows. A row carries its archive's position as item data, and GetRowDatafile turns
 * that back into a pointer. The copies are owned by kept_, while archives_ only points into them.
 */
#include "devices/ui/M41ArchiveDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/VexoPlusFile.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/Windows1252.h"
#include "services/ListBoxCtrl.h"

namespace pallix {

namespace {

// A VexoPlusFile supplies its own deployment number. Other images use the data file's, where a
// negative number gives an empty text.
QString DeploymentText(const CLoggerDatafile& datafile, const LoggerFile& image) {
    if (const auto* plus = dynamic_cast<const VexoPlusFile*>(&image))
        return QString::number(plus->GetDeployment());
    return datafile.GetDeployment() >= 0 ? QString::number(datafile.GetDeployment()) : QString();
}

const CDatafileListDlg::Texts kTexts = {
    CM41ArchiveDlg::kTitle,
    "Deployment",
    "Deployment",
    "To open archived data:\nSelect files from list (hold Ctrl key for multiple selections), "
    "right-click and select \"Open\".",
    CM41ArchiveDlg::kOpenFailure,
    CM41ArchiveDlg::kIdList,
    CM41ArchiveDlg::kIdOpenSelected,
};

}  // namespace

CM41ArchiveDlg::CM41ArchiveDlg(QWidget* parent) : CDatafileListDlg(kTexts, parent) {
    modelName_ = new QLabel(this);
    modelName_->setObjectName(QString::number(kIdModelName));
    QFont bold = modelName_->font();
    bold.setBold(true);
    modelName_->setFont(bold);
    GetColumn()->insertWidget(0, modelName_);
    serialNumber_ = new QLabel(this);
    serialNumber_->setObjectName(QString::number(kIdSerialNumber));
    GetColumn()->insertWidget(1, serialNumber_);
}

CM41ArchiveDlg::~CM41ArchiveDlg() {
    if (!IsCreated()) return;
    const QRect place = frameGeometry();
    platform::SettingsStore& store = platform::SettingsStore::Profile();
    store.WriteProfileInt(kPlaceSection, "x", place.left());
    store.WriteProfileInt(kPlaceSection, "y", place.top());
}

CLoggerDatafile* CM41ArchiveDlg::GetArchive(int i) const {
    return i >= 0 && i < GetArchiveCount() ? archives_[static_cast<std::size_t>(i)] : nullptr;
}

CLoggerDatafile* CM41ArchiveDlg::GetRowDatafile(int row) const {
    if (!GetList()->IsValidIndex(row)) return nullptr;
    // The item data is the position in archives_, not the row: when only archives 0 and 2 were
    // read, row 1 leads to archive 2.
    return GetArchive(static_cast<int>(GetList()->GetItemData(row)));
}

void CM41ArchiveDlg::SetArchives(const std::vector<CLoggerDatafile*>& archives) {
    GetList()->DeleteAllItems();
    // Starting with nulls keeps a skipped archive's place: three sources with an unreadable second
    // end as copy, null, copy.
    archives_.assign(archives.size(), nullptr);
    for (std::size_t i = 0; i < archives.size(); ++i) {
        const CLoggerDatafile* source = archives[i];
        if (!source || !source->GetLoggerFile()) continue;
        try {
            // Copies are only ever added here, so files from an earlier call stay valid until the
            // dialog is destroyed, even if they are still in use elsewhere. If the constructor
            // throws, nothing is added and the position stays null.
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
    for (std::size_t i = 0; i < archives_.size(); ++i)
        if (CLoggerDatafile* datafile = archives_[i])
            AddRow(DeploymentText(*datafile, *datafile->GetLoggerFile()),
                   *datafile->GetLoggerFile(), i);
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

}  // namespace pallix
