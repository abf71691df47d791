// Smart sensors of the tagged loggers describe themselves in a tag list: property and
// unit, the width of a reading, how a raw reading is normalised and a small transfer
// function. LXLite is one sensor built from its tags; LXAuxList turns a file's sensors
// into the series that can be shown: each sensor, its other units and what is derived
// from neighbouring sensors.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pallix {

class TagStream;

class LXLite {
  public:
    // Widths a reading may have; the sample reader takes at most 32 bits a field.
    static constexpr std::uint16_t kMinBitWidth = 1;
    static constexpr std::uint16_t kMaxBitWidth = 32;

    LXLite() = default;

    // What a file without sensors shows in their place; it converts nothing.
    static LXLite MakePlaceholder();

    // 0, kTagMissing (tag 32, 38, 37 or 28 missing or unusable, or a width outside 1 to
    // 32), kTagSensorDisabled or kTransferMisc (tag 28 inconsistent). The owner's settings
    // (location, file word, bit offset, alarm bytes) are kept.
    int SetFromTags(const TagStream& sensorTags);

    // 0, kTransferMisc, kTransferUnknownFunction or kTransferUnknownPreconversion; on
    // failure the value is left untouched. Any non-finite result is a failure.
    int ConvertRawUnrounded(std::uint32_t raw, double& value) const;
    // The reading rounded to the local resolution around it, in the alternate unit when
    // asked. A neighbour that does not convert only drops out of the resolution.
    int ConvertRaw(std::uint32_t raw, double& value, bool useAlternate) const;

    // The rounding step for a value whose neighbouring raw readings convert to lower and
    // upper (absent when they did not convert): a tenth of the power of ten of the
    // smaller nonzero distance, at most 0.1.
    static double RoundingStep(std::optional<double> lower, double value,
                               std::optional<double> upper);

    // All ones in the bit width: the largest raw reading (0 for a width out of range).
    std::uint32_t GetRawMax() const;

    const std::string& GetProperty() const { return property_; }
    const std::string& GetUnit() const { return unit_; }
    std::uint8_t GetFunctionType() const { return functionType_; }
    std::uint8_t GetBlockLength() const { return blockLength_; }
    // Type byte, length byte and coefficients.
    std::span<const std::uint8_t> GetTransferBlock() const { return transferBlock_; }
    const std::string& GetAltProperty() const { return altProperty_; }
    const std::string& GetAltUnit() const { return altUnit_; }
    std::uint16_t GetAltCode() const { return altCode_; }
    // Tags 51 and 50, as the logger's own header names them.
    const std::string& GetProductName() const { return productName_; }
    const std::string& GetPartNumber() const { return partNumber_; }
    const std::string& GetLocation() const { return location_; }
    void SetLocation(std::string text) { location_ = std::move(text); }
    std::uint32_t GetSerialNumber() const { return serialNumber_; }
    std::uint8_t GetPosition() const { return position_; }
    // "serial-position", or the serial alone at position 0.
    const std::string& GetIdentifier() const { return identifier_; }
    std::uint16_t GetBitWidth() const { return bitWidth_; }
    std::uint16_t GetPreconversion() const { return preconversion_; }
    double GetRangeMax() const { return rangeMax_; }
    double GetRangeMin() const { return rangeMin_; }
    const std::string& GetRangeText() const { return rangeText_; }
    // 0 when the sensor states none.
    float GetResolution() const { return resolution_; }
    std::uint16_t GetFileWord() const { return fileWord_; }
    void SetFileWord(std::uint16_t word) { fileWord_ = word; }
    bool IsValid() const { return valid_; }
    bool IsPlaceholder() const { return placeholder_; }

    // Position of the sensor's field within a sample record.
    std::uint32_t GetBitOffset() const { return bitOffset_; }
    void SetBitOffset(std::uint32_t offset) { bitOffset_ = offset; }
    // Alarm bytes the logger's directory holds for the sensor.
    bool HasHighLowBytes() const { return hasHighLow_; }
    std::uint8_t GetHighByte() const { return highByte_; }
    std::uint8_t GetLowByte() const { return lowByte_; }
    void SetHighLowBytes(std::uint8_t high, std::uint8_t low) {
        hasHighLow_ = true;
        highByte_ = high;
        lowByte_ = low;
    }

  private:
    friend class LXAuxList;

    int ParseTransferTag(const std::vector<std::uint8_t>& data, std::uint32_t length);
    int Preconvert(std::uint32_t raw, double& x) const;
    int Transfer(double x, double& value) const;
    int ConvertOne(std::uint32_t raw, bool useAlternate, double& value) const;

    std::string property_;
    std::string unit_;
    std::uint8_t functionType_ = 0;
    std::uint8_t blockLength_ = 0;
    std::vector<std::uint8_t> transferBlock_;
    std::string altProperty_;
    std::string altUnit_;
    std::uint16_t altCode_ = 0;
    std::string productName_;
    std::string partNumber_;
    std::string location_;
    std::uint32_t serialNumber_ = 0;
    std::uint8_t position_ = 0;
    std::string identifier_;
    std::uint16_t bitWidth_ = 0;
    std::uint16_t preconversion_ = 0;
    double rangeMax_ = 0;
    double rangeMin_ = 0;
    std::string rangeText_;
    float resolution_ = 0;
    std::uint16_t fileWord_ = 0;
    bool valid_ = false;
    bool placeholder_ = false;
    std::uint32_t bitOffset_ = 0;
    bool hasHighLow_ = false;
    std::uint8_t highByte_ = 0;
    std::uint8_t lowByte_ = 0;
};

struct LXAuxInput {
    std::string property;
    std::string unit;
    int sensor = -1;  // index into the file's sensors, once matched
};

// One conversion of the table, or one series of a file: an output property and unit
// computed from 1 to 4 inputs.
struct LXAuxEntry {
    static constexpr int kMaxInputs = 4;
    // Takes exactly inputCount values, in input order.
    using Conversion = std::function<double(std::span<const double>)>;

    std::string property;
    std::string unit;
    int inputCount = 0;
    std::array<LXAuxInput, kMaxInputs> inputs;
    Conversion conversion;

    // 0, or kTransferMisc when the value count is not the input count, there is no
    // conversion or the result is not finite; the value is then left untouched.
    int Convert(std::span<const double> values, double& value) const;
};

class LXAuxList {
  public:
    // Each list stops taking entries at this count; a file with more series than fit
    // shows its first ones.
    static constexpr int kMaxEntries = 100;

    // The built-in conversions.
    LXAuxList();

    // Append a conversion; ignored when the table is full, when the input count is
    // outside 1 to 4 or without a conversion.
    void AddEntry(LXAuxEntry entry);
    void AddUnitEntry(std::string inProperty, std::string inUnit, std::string outProperty,
                      std::string outUnit, std::function<double(double)> conversion);
    void AddDerivedEntry(std::string in1Property, std::string in1Unit, std::string in2Property,
                         std::string in2Unit, std::string outProperty, std::string outUnit,
                         std::function<double(double, double)> conversion);

    int GetConversionCount() const { return static_cast<int>(conversions_.size()); }
    const LXAuxEntry& GetConversion(int i) const { return conversions_.at(i); }

    // Replaces the series list: per sensor its own series, then every conversion whose
    // inputs match it and the sensors after it, in table order.
    void AddSensorConversions(const LXLite* sensors, int count);
    int GetSeriesCount() const { return static_cast<int>(series_.size()); }
    const LXAuxEntry& GetSeries(int i) const { return series_.at(i); }

    static void SelectAlternateUnit(LXLite& sensor);
    // Codes 1 to 4 of SelectAlternateUnit; any other code leaves x.
    static double ConvertToAlternateUnit(int code, double x);
    // Of t °C and rh %.
    static double DewPoint(double t, double rh);

  private:
    std::vector<LXAuxEntry> conversions_;
    std::vector<LXAuxEntry> series_;
};

}  // namespace pallix
