// The value of a node of a series description: a typed named value with a
// category (heading or item), an item code saying what the item is, a level
// (1 shown to users, 2 internal) and flags, which in a search pattern select how
// nodes are matched.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/VariantData.h"

namespace pallix {

class CSeriesHeritageData : public CVariantData {
  public:
    static constexpr std::int32_t kItem = 3;
    static constexpr std::int32_t kHeading = 4;

    // Match modes of a pattern's flags.
    static constexpr std::uint32_t kMatchAll = 0x01;          // category, code, type, name, value
    static constexpr std::uint32_t kMatchAllAndFlags = 0x02;  // the same, and equal flags
    static constexpr std::uint32_t kMatchFlags = 0x04;
    static constexpr std::uint32_t kMatchCategory = 0x08;
    static constexpr std::uint32_t kMatchItemCode = 0x10;
    static constexpr std::uint32_t kMatchType = 0x20;
    static constexpr std::uint32_t kMatchName = 0x40;
    static constexpr std::uint32_t kMatchValue = 0x80;
    static constexpr std::uint32_t kMatchNothing = 0x10000000;  // and every mode above it

    CSeriesHeritageData();
    CSeriesHeritageData(std::int32_t category, std::int32_t itemCode, std::int32_t level,
                        std::uint32_t type, const char* name, std::uint32_t nameLength,
                        const void* value, std::uint32_t dataSize, std::uint32_t flags);
    CSeriesHeritageData(const CSeriesHeritageData& other);
    CSeriesHeritageData& operator=(const CSeriesHeritageData& other);
    ~CSeriesHeritageData() override;

    // Refused: a node's value changes only with its attributes, through SetHeritage.
    bool Set(std::uint32_t type, const char* name, std::uint32_t nameLength, const void* value,
             std::uint32_t dataSize) override;
    // Copies another node value whole; any other kind of value is ignored.
    void Assign(const CVariantData& other) override;
    // The pattern match: other is the pattern.
    bool IsEqual(const CVariantData& other) const override;

    // "label: value".
    virtual std::string GetText() const;
    // The value as text by its type code; numbers always with "." as decimal point,
    // times in local time.
    virtual std::string GetValueText() const;
    virtual const char* GetLabel() const;
    virtual bool SetHeritage(std::int32_t category, std::int32_t itemCode, std::int32_t level,
                             std::uint32_t type, const char* name, std::uint32_t nameLength,
                             const void* value, std::uint32_t dataSize, std::uint32_t flags);

    void CopyFrom(const CSeriesHeritageData& other);
    bool MatchesPattern(const CSeriesHeritageData& pattern) const;
    void ClearAttributes();

    std::uint32_t GetFlags() const { return flags_; }
    std::int32_t GetCategory() const { return category_; }
    std::int32_t GetItemCode() const { return itemCode_; }
    std::int32_t GetLevel() const { return level_; }

  private:
    bool SameIdentity(const CSeriesHeritageData& pattern) const;
    bool SameName(const CSeriesHeritageData& pattern) const;

    std::uint32_t flags_ = 1;
    std::int32_t category_ = 0;
    std::int32_t itemCode_ = 0;
    std::int32_t level_ = 0;
};

// A half-second duration code as "[N Day(s) ]HH:MM:SS.0" or ".5".
std::string DurationText(std::uint32_t halfSeconds);

}  // namespace pallix
