/*
 * Keeps a selection flag for the series of a source group and proposes the name of an export. The
 * entries are a snapshot: Rebuild must run again when the source's series change, and it selects
 * them all. The selected count is kept beside the flags, so each change of a flag must adjust it.
 * A proposed name comes from the source's own name, then from the first series' heritage tree,
 * then from a fixed default.
 */
#include "graph/SeriesGroup.h"

#include <cmath>
#include <ctime>
#include <optional>

#include "datamodel/NAryTree.h"
#include "graph/LGSeries.h"
#include "graph/LSeriesGroup.h"
#include "platform/DateTimeFormat.h"

namespace pallix {

namespace {

// The value text of the first entry of the tree with the item code.
std::optional<std::string> FindItemText(CNAryTree& tree, std::int32_t itemCode) {
    const CSeriesHeritageData pattern(0, itemCode, 0, 0, nullptr, 0, nullptr, 0,
                                      CSeriesHeritageData::kMatchItemCode);
    // The tree itself holds the walk position, so each search starts it anew; DefaultExportName
    // may search the same tree twice.
    tree.StartWalk();
    while (CNAryNode* node = tree.NextNode())
        if (node->GetValue().MatchesPattern(pattern)) return node->GetValue().GetValueText();
    return std::nullopt;
}

}  // namespace

CSeriesGroup::CSeriesGroup(LSeriesGroup* source) : source_(source), now_(&platform::TimeNow) {
    if (source_) Rebuild();
}

CSeriesGroup::~CSeriesGroup() = default;

CNAryTree* CSeriesGroup::GetHeritageTree(int i) const {
    LGSeries* series = source_ ? source_->GetSeries(i) : nullptr;
    return series ? series->GetHeritageTree() : nullptr;
}

void CSeriesGroup::Rebuild() {
    series_.clear();
    const int count = source_ ? source_->GetCount() : 0;
    for (int i = 0; i < count; ++i)
        if (source_->GetSeries(i)) series_.push_back(CSeries{1});
    // Counted from the entries, so that a null series in the source is not counted as
    // selected without an entry to clear.
    selectedCount_ = static_cast<std::int32_t>(series_.size());
}

void CSeriesGroup::SelectSeries(int i) {
    // An entry already selected is left alone, or it would be counted twice.
    if (i < 0 || i >= GetSeriesCount() || series_[i].selected) return;
    series_[i].selected = 1;
    ++selectedCount_;
}

void CSeriesGroup::ClearSelection() {
    for (CSeries& entry : series_) entry.selected = 0;
    selectedCount_ = 0;
}

bool CSeriesGroup::IsSelected(int i) const {
    return i >= 0 && i < GetSeriesCount() && series_[i].selected != 0;
}

void CSeriesGroup::DefaultExportName(std::string& text) const {
    text.clear();
    CNAryTree* tree = GetHeritageTree(0);
    if (tree) text = FindItemText(*tree, kDescriptionItem).value_or(std::string());
    if (text.empty() && tree) {
        const std::optional<std::string> serial = FindItemText(*tree, kSerialNumberItem);
        std::tm now{};
        // Without a serial number or a local time the text stays empty and the default name below
        // is used.
        if (serial && platform::ToLocal(now_ ? now_() : platform::TimeNow(), now))
            text = "DeviceNum " + *serial + "  -  ExportDate " +
                   platform::FormatDateTime(now, "%m_%d_%y %H_%M_%S");
    }
    if (text.empty()) text = kDefaultName;
}

std::string CSeriesGroup::ProposedExportName() const {
    const char* name = source_ ? source_->GetName() : nullptr;
    // An empty name counts as none.
    if (name && *name) return name;
    std::string text;
    DefaultExportName(text);
    return text;
}

CSeriesGroup::RowTime CSeriesGroup::SplitRowTime(double time) {
    if (!std::isfinite(time)) return {};
    // Beyond what 64 bits hold no time has a fraction left to flag.
    constexpr double kLimit = 9.2e18;
    // Converting a double outside the 64-bit range to an integer is undefined, so times are
    // clamped a little inside it first.
    if (time >= kLimit) return {static_cast<std::int64_t>(kLimit), false};
    if (time <= -kLimit) return {static_cast<std::int64_t>(-kLimit), false};
    // floor keeps the fraction from being negative: -1.5 splits into -2 and 0.5 and is flagged,
    // where truncation would leave -0.5. Only an exact half is flagged, so 2.25 gives 2 and false.
    const double whole = std::floor(time);
    return {static_cast<std::int64_t>(whole), time - whole == 0.5};
}

}  // namespace pallix
