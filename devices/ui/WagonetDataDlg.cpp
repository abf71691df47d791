/*
 * Fills a list with the files of one carrier and leads from a chosen row back to its data file.
 * SetCarrier creates one data file for each carrier file and adds rows for the parsed ones. Each
 * row stores its file's index, which GetRowDatafile uses for the lookup.
 */
#include "devices/ui/WagonetDataDlg.h"

#include "datamodel/LoggerDatafile.h"
#include "devices/Wagonet.h"
#include "services/ListBoxCtrl.h"

namespace pallix {

namespace {

const CDatafileListDlg::Texts kTexts = {
    CWagonetDataDlg::kTitle,
    "S/N",
    "4294967295",
    "To open offloaded data:\nSelect files from list (hold Ctrl key for multiple selections), "
    "right-click and select \"Open\".",
    CWagonetDataDlg::kOpenFailure,
    CWagonetDataDlg::kIdList,
    CWagonetDataDlg::kIdOpenSelected,
};

}  // namespace

CWagonetDataDlg::CWagonetDataDlg(QWidget* parent) : CDatafileListDlg(kTexts, parent) {}

CWagonetDataDlg::~CWagonetDataDlg() = default;

void CWagonetDataDlg::SetCarrier(std::unique_ptr<CWagonet> carrier) {
    if (!carrier) return;
    ReleaseAll();
    carrier_ = std::move(carrier);
    const int count = carrier_->GetFileCount();
    for (int i = 0; i < count; ++i) {
        // Stored even when null or unparsed, so that vector positions match the carrier's file
        // numbers. If file 1 of 0 to 2 does not parse, two rows are shown, holding 0 and 2.
        datafiles_.push_back(carrier_->CreateDatafile(i));
        CLoggerDatafile* datafile = datafiles_.back().get();
        if (!datafile || !datafile->IsParsed() || !datafile->GetLoggerFile()) continue;
        LoggerFile& image = *datafile->GetLoggerFile();
        AddRow(QString::number(image.GetSerialNumber()), image, static_cast<std::uintptr_t>(i));
    }
}

int CWagonetDataDlg::ReleaseAll() {
    // Counted first, as the clearing below would make it 0.
    const int count = GetDatafileCount();
    // Rows must not outlive the files they show.
    GetList()->DeleteAllItems();
    datafiles_.clear();
    carrier_.reset();
    return count;
}

CLoggerDatafile* CWagonetDataDlg::GetDatafile(int i) const {
    return i >= 0 && i < GetDatafileCount() ? datafiles_[static_cast<std::size_t>(i)].get()
                                            : nullptr;
}

CLoggerDatafile* CWagonetDataDlg::GetRowDatafile(int row) const {
    if (!GetList()->IsValidIndex(row)) return nullptr;
    return GetDatafile(static_cast<int>(GetList()->GetItemData(row)));
}

}  // namespace pallix
