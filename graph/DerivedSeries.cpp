// The derived (filtered) series: one point per fixed interval of the source's time with a
// statistic of the source's points in it, a closing point at the end of the last interval,
// and a description that says how it was made.
#include "graph/DerivedSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "graph/LGAxis.h"
#include "graph/LGSeries.h"
#include "platform/LocalTime.h"

namespace pallix {

namespace {

constexpr FilterKindTexts kKindTexts[kFilterKindCount] = {
    {"Maximum Data Point", "Maximum", "Max: %s", nullptr},
    {"Minimum Data Point", "Minimum", "Min: %s", nullptr},
    {"Average Data Point", "Average", "Ave: %s", nullptr},
    {"% Time Closed (1)", "%% of Time Closed", "%% Closed: %s", "%"},
    {"% Time Open (0)", "%% of Time Open", "%% Open: %s", "%"},
    {"Seconds Closed (1)", "Seconds Closed", "Secs Closed: %s", "Seconds"},
    {"Seconds Open (0)", "Seconds Open", "Secs Open: %s", "Seconds"},
    {"# of Opens and Closes", "# of Opens and Closes", "# Opens & Closes: %s", "#"},
    {"# of Opens (1 to 0)", "# of Opens", "# Opens: %s", "#"},
    {"# of Closes (0 to 1)", "# of Closes", "# Closes: %s", "#"},
    {"Event Sum", "Event Sum", "Sum: %s", nullptr},
    {"# of Events", "# of Events", "# of Events: %s", "#"},
};

// Entries of the description.
constexpr std::int32_t kSeriesEntry = 1;
constexpr std::int32_t kFilterEntry = 2;
constexpr std::int32_t kItem = CSeriesHeritageData::kItem;
constexpr std::int32_t kHeading = CSeriesHeritageData::kHeading;
constexpr std::int32_t kSourceEntry = 5;
constexpr std::int32_t kShown = 1;
constexpr std::uint32_t kEntryFlags = 1;
constexpr std::uint32_t kTextType = 3;
constexpr std::uint32_t kWholeType = 9;
constexpr std::uint32_t kTimeType = 19;
constexpr std::uint32_t kDurationType = 20;
constexpr const char* kNoData = "No Data";

constexpr int kLoggerLimits = 2;

// The source's points.
struct Points {
    const double* t = nullptr;
    const double* v = nullptr;
    std::int32_t n = 0;
};

// Where the intervals start and how many there are.
struct Plan {
    double start = 0;
    std::int64_t intervals = 0;
    bool closing = false;
};

// A time that is not a number counts as inside the interval, so that every walk over the
// points moves on.
bool Before(double t, double end) { return !(t >= end); }

bool SameFields(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The first point's local calendar fields, aligned by count in the interval's own unit.
double AlignedStart(double first, double interval, int count) {
    const double whole = std::floor(first);
    // Far beyond any calendar: left as it is.
    if (!(std::fabs(whole) < 1e15)) return whole;
    std::tm tm{};
    if (!platform::ToLocal(static_cast<platform::CalTime>(whole), tm)) return whole;
    if (interval >= 86400) {
        tm.tm_mday = count * ((tm.tm_mday - 1) / count) + 1;
        tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    } else if (interval >= 3600) {
        tm.tm_hour -= tm.tm_hour % count;
        tm.tm_min = tm.tm_sec = 0;
    } else if (interval >= 60) {
        tm.tm_min -= tm.tm_min % count;
        tm.tm_sec = 0;
    } else {
        tm.tm_sec -= tm.tm_sec % count;
    }
    // The first point's daylight flag keeps a start in the autumn's repeated hour in the
    // same occurrence; fields on the other side of a change take that side's flag.
    const std::tm wanted = tm;
    std::tm made = tm;
    platform::CalTime start = platform::FromLocal(made);
    std::tm check{};
    if (!platform::ToLocal(start, check) || !SameFields(check, wanted)) {
        made = wanted;
        made.tm_isdst = -1;
        start = platform::FromLocal(made);
    }
    return start == -1 ? whole : static_cast<double>(start);
}

// Intervals from the aligned start while points remain, each counted even without points
// in it, and whether the last point calls for a closing point.
bool MakePlan(const Points& p, double interval, int count, Plan& plan) {
    if (p.n <= 0 || !(interval > 0)) return false;
    plan.start = AlignedStart(p.t[0], interval, count);
    if (!std::isfinite(plan.start)) return false;
    if (!((p.t[p.n - 1] - plan.start) / interval < static_cast<double>(kMaxDerivedPoints)))
        return false;
    double g = plan.start;
    std::int32_t k = 0;
    std::int64_t intervals = 0;
    while (k < p.n) {
        const double end = g + interval;
        while (k < p.n && Before(p.t[k], end)) ++k;
        ++intervals;
        g = end;
        // Only times out of order get here.
        if (intervals >= kMaxDerivedPoints) return false;
    }
    plan.intervals = intervals;
    plan.closing = p.t[p.n - 1] != g - interval;
    return true;
}

// Kinds that look at the points in each interval: extremes, mean, changes and events.
void FillFromPoints(const Points& p, const Plan& plan, double interval, int kind, double* outT,
                    double* outV) {
    std::int32_t l = 0;
    double g = plan.start;
    for (std::int64_t j = 0; j < plan.intervals; ++j) {
        const double end = g + interval;
        // An interval without points repeats the next point's extreme.
        double stat = (kind == kFilterMaximum || kind == kFilterMinimum) && l < p.n ? p.v[l] : 0;
        std::int32_t used = 0;
        for (; l < p.n && Before(p.t[l], end); ++l, ++used) {
            const double value = p.v[l];
            const bool first = l == 0;
            const double previous = first ? 0 : p.v[l - 1];
            switch (kind) {
                case kFilterMaximum:
                    stat = std::max(stat, value);
                    break;
                case kFilterMinimum:
                    stat = std::min(stat, value);
                    break;
                case kFilterAverage:
                    stat += value;
                    break;
                case kFilterChanges:
                    if (!first && value != previous) ++stat;
                    break;
                case kFilterOpens:
                    if (!first && previous != 0 && value == 0) ++stat;
                    break;
                case kFilterCloses:
                    if (!first && previous == 0 && value != 0) ++stat;
                    break;
                case kFilterEventSum:
                    stat += value - previous;
                    break;
                case kFilterEventCount:
                    ++stat;
                    break;
                default:
                    break;
            }
        }
        if (kind == kFilterAverage) stat = used ? stat / used : 0;
        outT[j] = g;
        outV[j] = stat;
        g = end;
    }
}

// Kinds that weigh the two states by the time each lasted in the interval; a state lasting
// over several intervals is split among them, and no time counts after the last point.
void FillFromDurations(const Points& p, const Plan& plan, double interval, int kind, double* outT,
                       double* outV) {
    std::int32_t i = 0;
    double g = plan.start;
    for (std::int64_t j = 0; j < plan.intervals; ++j) {
        const double end = g + interval;
        double open = 0, closed = 0;
        while (i < p.n) {
            if (i > 0) {
                const double span = std::min(p.t[i], end) - std::max(p.t[i - 1], g);
                (p.v[i - 1] != 0 ? closed : open) += span;
            }
            const bool before = Before(p.t[i], end);
            if (i < p.n - 1 && before) {
                ++i;
                continue;
            }
            // The interval closes; a point at or after its end is looked at again in the next.
            if (before) ++i;
            break;
        }
        const double total = open + closed;
        double stat = 0;
        switch (kind) {
            case kFilterPercentClosed:
                stat = total != 0 ? closed / total * 100 : 0;
                break;
            case kFilterPercentOpen:
                stat = total != 0 ? open / total * 100 : 0;
                break;
            case kFilterSecondsClosed:
                stat = closed;
                break;
            default:
                stat = open;
                break;
        }
        outT[j] = g;
        outV[j] = stat;
        g = end;
    }
}

CSeriesHeritageData Entry(std::int32_t category, std::int32_t code, std::uint32_t type,
                          const char* label, const void* value, std::uint32_t size) {
    return CSeriesHeritageData(category, code, kShown, type, label,
                               static_cast<std::uint32_t>(std::strlen(label)), value, size,
                               kEntryFlags);
}

CSeriesHeritageData TextEntry(std::int32_t category, std::int32_t code, const char* label,
                              const std::string& text) {
    return Entry(category, code, kTextType, label, text.c_str(),
                 static_cast<std::uint32_t>(text.size()));
}

template <typename T>
CSeriesHeritageData ItemEntry(std::int32_t code, std::uint32_t type, const char* label, T value) {
    return Entry(kItem, code, type, label, &value, sizeof value);
}

// The source's whole description below parent, its top entry marked as a source series.
void AppendSourceTree(CNAryNode& parent, const CNAryNode& source) {
    const CSeriesHeritageData& top = source.GetValue();
    CNAryNode& copy = parent.AddChild(
        CSeriesHeritageData(kSourceEntry, top.GetItemCode(), top.GetLevel(), top.GetType(),
                            top.GetName(), static_cast<std::uint32_t>(std::strlen(top.GetName())),
                            top.GetData(), top.GetDataSize(), top.GetFlags()));
    struct Pending {
        const CNAryNode* from;
        CNAryNode* to;
    };
    // Iterative, as a long chain of headings must not run the stack out.
    std::vector<Pending> pending{{&source, &copy}};
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        for (std::size_t i = 0; i < p.from->GetChildCount(); ++i) {
            const CNAryNode& child = p.from->GetChild(i);
            pending.push_back({&child, &p.to->AddChild(child.GetValue())});
        }
    }
}

std::unique_ptr<CNAryTree> Describe(const LGSeries& series, const LGSeries& source,
                                    const FilterKindTexts& texts, double interval) {
    auto root =
        std::make_unique<CNAryNode>(TextEntry(kSeriesEntry, kItemNone, "Series", source.GetName()));

    CNAryNode& info = root->AddChild(
        TextEntry(kHeading, kItemNone, "Series Info", "Information about the data in the series"));
    const std::int32_t count = series.GetPointCount();
    info.AddChild(
        ItemEntry(kItemPointsUsed, kWholeType, "Points Used", static_cast<std::uint32_t>(count)));
    if (count > 0) {
        const double first = series.GetTime(0);
        const double last = series.GetTime(count < 2 ? 0 : count - 1);
        info.AddChild(ItemEntry(kItemFirstPoint, kTimeType, "First Point", first));
        info.AddChild(ItemEntry(kItemLastPoint, kTimeType, "Last Point", last));
        info.AddChild(ItemEntry(kItemNone, kDurationType, "Duration", last - first));
    } else {
        info.AddChild(TextEntry(kItem, kItemFirstPoint, "First Point", kNoData));
        info.AddChild(TextEntry(kItem, kItemLastPoint, "Last Point", kNoData));
        info.AddChild(TextEntry(kItem, kItemNone, "Duration", kNoData));
    }

    CNAryNode& filter = root->AddChild(
        TextEntry(kFilterEntry, kItemNone, "Filter", "The Filter Used To Create This Series"));
    filter.AddChild(TextEntry(kItem, kItemNone, "Type", FormatFilterText(texts.type, "")));
    filter.AddChild(ItemEntry(kItemNone, kDurationType, "Sampling Interval", interval));
    if (const CNAryTree* tree = source.GetHeritageTree(); tree && tree->GetRoot())
        AppendSourceTree(filter, *tree->GetRoot());
    return std::make_unique<CNAryTree>(std::move(root));
}

}  // namespace

const FilterKindTexts& GetFilterKindTexts(int kind) {
    return kKindTexts[kind >= 0 && kind < kFilterKindCount ? kind : 0];
}

double FilterIntervalSeconds(int unit, int count) {
    if (count < 1) return 0;
    switch (unit) {
        case kFilterDays:
            return count * 86400.0;
        case kFilterHours:
            return count * 3600.0;
        case kFilterMinutes:
            return count * 60.0;
        case kFilterSeconds:
            return count;
        default:
            return 0;
    }
}

std::string FormatFilterText(const char* format, const char* text) {
    std::string out;
    for (const char* c = format ? format : ""; *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            out += text ? text : "";
            ++c;
        } else if (c[0] == '%' && c[1] == '%') {
            out += '%';
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

LGSeries::LGSeries(const LGSeries& source, int unit, int kind, int count) : LGPane() {
    if (kind < 0 || kind >= kFilterKindCount) kind = kFilterMaximum;
    const FilterKindTexts& texts = GetFilterKindTexts(kind);
    const double interval = FilterIntervalSeconds(unit, count);

    Points points;
    const LChannel* times = source.GetChannel(0);
    const LChannel* values = source.GetChannel(1);
    if (times && values) {
        points.t = times->Data();
        points.v = values->Data();
        points.n = std::min({source.GetPointCount(), times->GetLength(), values->GetLength()});
    }
    Plan plan;
    const bool filled = MakePlan(points, interval, count, plan);
    const std::int64_t total = filled ? plan.intervals + (plan.closing ? 1 : 0) : 0;
    // A derived series is always time and value, whatever else the source carried.
    AllocChannels(2, static_cast<std::int32_t>(total));
    if (filled) {
        double* outT = channels_[0]->Data();
        double* outV = channels_[1]->Data();
        if (kind >= kFilterPercentClosed && kind <= kFilterSecondsOpen)
            FillFromDurations(points, plan, interval, kind, outT, outV);
        else
            FillFromPoints(points, plan, interval, kind, outT, outV);
        if (plan.closing) {
            outT[plan.intervals] = plan.start + static_cast<double>(plan.intervals) * interval;
            outV[plan.intervals] = outV[plan.intervals - 1];
        }
    }

    interval_ = source.GetInterval();
    ResetDisplay();
    // The logger's limits belong to the source's values; a percentage, a time or a count
    // must not be drawn against them.
    if (kind <= kFilterAverage && source.GetChannelFlag(kLoggerLimits)) {
        channelFlags_[kLoggerLimits] = source.GetChannelFlag(kLoggerLimits);
        highLimit_ = source.GetHighLimit();
        lowLimit_ = source.GetLowLimit();
    }
    ComputeDataRange();

    tree_ = Describe(*this, source, texts, interval);
    if (texts.axisTitle)
        axisTitle_ = LString(texts.axisTitle);
    else
        axisTitle_ = source.GetAxis(1) ? LString(source.GetAxis(1)->GetName())
                                       : LString(source.GetAxisTitle());
    SetName(FormatFilterText(texts.nameFormat, source.GetName()).c_str());
}

}  // namespace pallix
