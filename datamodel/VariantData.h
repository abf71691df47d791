// A small self-describing value: a type code, a name and a value of that type,
// each an owned copy. The nodes of a series description derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pallix {

// Type codes and how each value is kept:
//   1 raw bytes (data-size bytes)   2, 3 text (data-size bytes and a zero)
//   4 int16   5 uint16   6, 8, 16 int32   7, 9, 18 uint32   10 float
//   11, 12 double   13, 14, 15 one boolean byte   17 32-bit C time
//   19 double C time with a fraction   20 double duration in seconds
//   21 32-bit half-second duration code
// Any other code keeps no value; 0 is the empty value.
class CVariantData {
  public:
    CVariantData();
    CVariantData(std::uint32_t type, const char* name, std::uint32_t nameLength, const void* value,
                 std::uint32_t dataSize);
    CVariantData(const CVariantData& other);
    CVariantData& operator=(const CVariantData& other);
    virtual ~CVariantData();

    virtual std::uint32_t GetType() const;
    // Never null: "" when there is no name.
    virtual const char* GetName() const;
    virtual std::uint32_t GetDataSize() const;
    virtual void SetName(const char* name);
    // Keeps at most nameLength characters of the name and, for text, at most dataSize
    // characters of the value; both stop early at the source's terminating zero, and the
    // lengths kept become the name length and data size. A null value keeps an empty
    // text or raw value, or zero.
    virtual bool Set(std::uint32_t type, const char* name, std::uint32_t nameLength,
                     const void* value, std::uint32_t dataSize);
    virtual bool SetData(std::uint32_t type, const void* value, std::uint32_t dataSize);
    // Null when the type keeps no value.
    virtual const void* GetData() const;
    virtual void Assign(const CVariantData& other);
    virtual bool IsEqual(const CVariantData& other) const;

    // Same type code and equal values as the type compares them.
    static bool IsSameValue(const CVariantData& a, const CVariantData& b);
    void Clear();

  protected:
    std::uint32_t GetNameLength() const { return nameLength_; }

  private:
    // Non-virtual, so that copies and derived classes that refuse Set still store values.
    void StoreName(const char* name, std::uint32_t nameLength);
    void StoreValue(std::uint32_t type, const void* value, std::uint32_t dataSize);
    void CopyVariant(const CVariantData& other);

    std::uint32_t type_ = 0;
    std::uint32_t dataSize_ = 0;
    std::uint32_t nameLength_ = 0;
    std::unique_ptr<char[]> name_;
    std::vector<std::uint8_t> value_;
};

}  // namespace pallix
