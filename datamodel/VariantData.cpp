/*
 * Holds a typed, named value by deep copy and compares values by type. StoreName and StoreValue do
 * the storing, and CopyVariant duplicates a whole object; they keep type code, bytes and lengths
 * in step, so a fixed-size type has exactly its width in bytes and a text its characters plus a
 * zero. Comparison relies on this when it reads the bytes without a length check.
 */
#include "datamodel/VariantData.h"

#include <cstring>
#include <string_view>

namespace pallix {

namespace {

bool IsText(std::uint32_t type) { return type == 2 || type == 3; }

// Bytes kept for the fixed-size types; 0 for raw, text and unknown codes.
std::size_t FixedWidth(std::uint32_t type) {
    switch (type) {
        case 4:
        case 5:
            return 2;
        case 11:
        case 12:
        case 19:
        case 20:
            return 8;
        case 13:
        case 14:
        case 15:
            return 1;
        default:
            // The codes from 6 to 21 not listed above, such as 10 and 17, take 4 bytes.
            return type >= 6 && type <= 21 ? 4 : 0;
    }
}

template <typename T>
T Read(const std::vector<std::uint8_t>& bytes) {
    // memcpy avoids reading the byte buffer through a pointer of another type; the buffer must
    // hold at least sizeof(T) bytes.
    T v{};
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

}  // namespace

CVariantData::CVariantData() = default;

CVariantData::CVariantData(std::uint32_t type, const char* name, std::uint32_t nameLength,
                           const void* value, std::uint32_t dataSize) {
    CVariantData::Set(type, name, nameLength, value, dataSize);
}

CVariantData::CVariantData(const CVariantData& other) { CopyVariant(other); }

CVariantData& CVariantData::operator=(const CVariantData& other) {
    // On self-assignment CopyVariant would reset the name before copying it, and the name would be
    // lost.
    if (this != &other) CopyVariant(other);
    return *this;
}

CVariantData::~CVariantData() = default;

std::uint32_t CVariantData::GetType() const { return type_; }

const char* CVariantData::GetName() const { return name_ ? name_.get() : ""; }

std::uint32_t CVariantData::GetDataSize() const { return dataSize_; }

void CVariantData::SetName(const char* name) {
    StoreName(name, name ? static_cast<std::uint32_t>(std::strlen(name)) : 0);
}

bool CVariantData::Set(std::uint32_t type, const char* name, std::uint32_t nameLength,
                       const void* value, std::uint32_t dataSize) {
    StoreName(name, nameLength);
    StoreValue(type, value, dataSize);
    return true;
}

bool CVariantData::SetData(std::uint32_t type, const void* value, std::uint32_t dataSize) {
    StoreValue(type, value, dataSize);
    return true;
}

const void* CVariantData::GetData() const { return value_.empty() ? nullptr : value_.data(); }

void CVariantData::Assign(const CVariantData& other) {
    // The qualified call bypasses an override of Set in a derived class. Assigning an object to
    // itself works, as StoreName and StoreValue finish their copy before replacing the old buffer.
    CVariantData::Set(other.type_, other.GetName(), other.nameLength_, other.GetData(),
                      other.dataSize_);
}

bool CVariantData::IsEqual(const CVariantData& other) const {
    return std::string_view(GetName(), nameLength_) ==
               std::string_view(other.GetName(), other.nameLength_) &&
           IsSameValue(*this, other);
}

bool CVariantData::IsSameValue(const CVariantData& a, const CVariantData& b) {
    if (a.type_ != b.type_) return false;
    const std::uint32_t type = a.type_;
    if (type == 1 || IsText(type)) return a.dataSize_ == b.dataSize_ && a.value_ == b.value_;
    // Floating-point values are compared as numbers, not bytes: 0.0 equals -0.0, and a NaN is
    // unequal even to itself. The stated data size plays no part for these types.
    switch (FixedWidth(type)) {
        case 0:
            return true;  // unknown codes keep no value
        case 2:
            return Read<std::uint16_t>(a.value_) == Read<std::uint16_t>(b.value_);
        case 1:
            return a.value_[0] == b.value_[0];
        case 8:
            return Read<double>(a.value_) == Read<double>(b.value_);
        default:
            if (type == 10) return Read<float>(a.value_) == Read<float>(b.value_);
            return Read<std::uint32_t>(a.value_) == Read<std::uint32_t>(b.value_);
    }
}

void CVariantData::Clear() {
    type_ = 0;
    dataSize_ = 0;
    nameLength_ = 0;
    name_.reset();
    value_.clear();
}

void CVariantData::StoreName(const char* name, std::uint32_t nameLength) {
    // The stated length may exceed the text; never read past its terminating zero.
    const std::size_t length = name ? strnlen(name, nameLength) : 0;
    // make_unique zeroes the array, which supplies the terminator. The name "abc" with length 10
    // keeps 3 characters; with length 2 it keeps "ab".
    auto copy = std::make_unique<char[]>(length + 1);
    if (length) std::memcpy(copy.get(), name, length);
    name_ = std::move(copy);
    nameLength_ = static_cast<std::uint32_t>(length);
}

void CVariantData::StoreValue(std::uint32_t type, const void* value, std::uint32_t dataSize) {
    // Built aside first: value may point into the buffer being replaced.
    std::vector<std::uint8_t> copy;
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    if (type == 1) {
        // With a null value the size drops to 0 first, so the range below is empty.
        if (!bytes) dataSize = 0;
        copy.assign(bytes, bytes + dataSize);
    } else if (IsText(type)) {
        // "abc" with a stated size of 10 gives a data size of 3 and four stored bytes.
        dataSize =
            bytes ? static_cast<std::uint32_t>(strnlen(static_cast<const char*>(value), dataSize))
                  : 0;
        copy.assign(bytes, bytes + dataSize);
        copy.push_back(0);
    } else if (const std::size_t width = FixedWidth(type)) {
        // resize zero-fills, so a null value reads as 0. Otherwise width bytes are copied whatever
        // dataSize says, so value must point to that many.
        copy.resize(width);
        if (bytes) std::memcpy(copy.data(), bytes, width);
    }
    value_ = std::move(copy);
    type_ = type;
    dataSize_ = dataSize;
}

void CVariantData::CopyVariant(const CVariantData& other) {
    type_ = other.type_;
    dataSize_ = other.dataSize_;
    nameLength_ = other.nameLength_;
    name_.reset();
    if (other.name_) {
        name_ = std::make_unique<char[]>(nameLength_ + 1);
        std::memcpy(name_.get(), other.name_.get(), nameLength_ + 1);
    }
    value_ = other.value_;
}

}  // namespace pallix
