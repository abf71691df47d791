/*
 * Builds a worksheet as a run of bytes in memory and saves it in one write. Each record is
 * appended as a four-byte header and its data, and later lookups step from header to header.
 * CExcel21File turns cells and texts into such records, and tracks the used range and refused
 * positions on the way. Its opening records go into space reserved in front of the list and its
 * closing record is added only during the write, so cells can be added until then.
 */
#include "export/Excel21File.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/FileIO.h"

namespace pallix {

namespace {

// Stores the low 16 bits, low byte first, and returns the position after them so that calls can be
// nested: 0x1234 becomes 34 12. Higher bits are dropped, so callers check or clamp the value
// first.
std::uint8_t* Put16(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    return p + 2;
}

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Row, column and the three attribute bytes every cell record starts with.
std::uint8_t* PutCellHead(std::uint8_t* p, std::uint32_t row, std::uint32_t column) {
    p = Put16(p, row);
    p = Put16(p, column);
    p[0] = p[1] = p[2] = 0;
    return p + 3;
}

// The length goes into a single byte, so the text must not exceed 255 bytes; 256 would be stored
// as 0. SetHeader and SetFooter check this before calling.
CBIFFRecord TextRecord(std::uint16_t type, std::string_view text) {
    std::vector<std::uint8_t> data(text.size() + 1);
    data[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(data.data() + 1, text.data(), text.size());
    return CBIFFRecord(type, std::move(data));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CBIFFRecord

CBIFFRecord::CBIFFRecord(std::uint16_t type, std::vector<std::uint8_t> data)
    : type_(type), data_(std::move(data)) {
    // GetLength narrows the size to 16 bits, so longer data would be written with a length that
    // does not match its bytes.
    if (data_.size() > kMaxLength) data_.resize(kMaxLength);
}

bool CBIFFRecord::SetData(std::vector<std::uint8_t> data) {
    if (data.size() > kMaxLength) return false;
    data_ = std::move(data);
    return true;
}

void CBIFFRecord::Write(std::vector<std::uint8_t>& out) const {
    std::uint8_t head[kHeaderSize];
    Put16(Put16(head, type_), GetLength());
    out.insert(out.end(), head, head + kHeaderSize);
    out.insert(out.end(), data_.begin(), data_.end());
}

// ---------------------------------------------------------------------------------------
// CBIFFFile

std::size_t CBIFFFile::RecordSize(std::size_t offset) const {
    // The offset must be the start of a record, where the length sits after the two type bytes. A
    // number cell has 15 data bytes and so takes 19 in all.
    return CBIFFRecord::kHeaderSize + Get16(stream_.data() + offset + 2);
}

std::size_t CBIFFFile::OffsetOf(std::size_t index) const {
    std::size_t offset = head_;
    for (std::size_t i = 0; i < index && i < count_; ++i) offset += RecordSize(offset);
    return offset;
}

bool CBIFFFile::DeleteRecord(std::size_t index) { return RemoveRecord(index).has_value(); }

std::optional<CBIFFRecord> CBIFFFile::RemoveRecord(std::size_t index) {
    std::optional<CBIFFRecord> record = GetRecord(index);
    if (!record) return std::nullopt;
    // GetRecord has already refused an index past the list, so a whole record lies here. Erasing
    // it moves the later ones forward, and each of their indexes drops by one.
    const std::size_t offset = OffsetOf(index);
    const auto at = stream_.begin() + static_cast<std::ptrdiff_t>(offset);
    stream_.erase(at, at + static_cast<std::ptrdiff_t>(RecordSize(offset)));
    --count_;
    return record;
}

std::int64_t CBIFFFile::AddRecord(std::uint16_t type, const std::uint8_t* data,
                                  std::size_t length) {
    // A null pointer is accepted with length 0, since an empty vector's data() may be null when
    // InsertRecord passes it on.
    if (length > CBIFFRecord::kMaxLength || (length && !data)) return -1;
    if (stream_.size() < head_) stream_.resize(head_);
    std::uint8_t head[CBIFFRecord::kHeaderSize];
    Put16(Put16(head, type), static_cast<std::uint32_t>(length));
    stream_.insert(stream_.end(), head, head + CBIFFRecord::kHeaderSize);
    if (length) stream_.insert(stream_.end(), data, data + length);
    return static_cast<std::int64_t>(count_++);
}

std::int64_t CBIFFFile::InsertRecord(const CBIFFRecord& record) {
    return AddRecord(record.GetType(), record.GetData().data(), record.GetLength());
}

std::optional<CBIFFRecord> CBIFFFile::GetRecord(std::size_t index) const {
    if (index >= count_) return std::nullopt;
    const std::size_t offset = OffsetOf(index);
    const std::uint8_t* p = stream_.data() + offset;
    return CBIFFRecord(
        Get16(p), std::vector<std::uint8_t>(p + CBIFFRecord::kHeaderSize, p + RecordSize(offset)));
}

std::size_t CBIFFFile::RemoveRecordsIf(
    const std::function<bool(std::uint16_t, std::span<const std::uint8_t>)>& remove) {
    // Kept records slide down over the removed ones: read visits each record, write marks where
    // the next kept one goes. With sizes 19, 12, 19 and the second removed, the third moves from
    // 31 to 19 past the head.
    std::size_t read = head_;
    std::size_t write = head_;
    std::size_t removed = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t size = RecordSize(read);
        const std::uint8_t* p = stream_.data() + read;
        if (remove(Get16(p), std::span<const std::uint8_t>(p + CBIFFRecord::kHeaderSize,
                                                           size - CBIFFRecord::kHeaderSize))) {
            ++removed;
        } else {
            // Source and target can overlap when the gap is smaller than the record, which memmove
            // allows and memcpy does not.
            if (write != read) std::memmove(stream_.data() + write, p, size);
            write += size;
        }
        read += size;
    }
    if (count_) stream_.resize(write);
    count_ -= removed;
    return removed;
}

void CBIFFFile::ReserveHead(std::size_t bytes) {
    // Once records exist the call does nothing, because assign would wipe them and a changed head_
    // would shift where the list is taken to begin.
    if (count_ == 0) {
        head_ = bytes;
        stream_.assign(bytes, 0);
    }
}

void CBIFFFile::ReserveBytes(std::size_t bytes) { stream_.reserve(head_ + bytes); }

bool CBIFFFile::WriteRecords() { return WriteStream({}, {}); }

bool CBIFFFile::WriteStream(std::span<const CBIFFRecord* const> head,
                            std::span<const CBIFFRecord* const> tail) {
    if (stream_.size() < head_) stream_.resize(head_);
    std::vector<std::uint8_t> before;
    for (const CBIFFRecord* record : head) record->Write(before);
    const std::size_t listEnd = stream_.size();
    if (before.size() != head_) {
        // The head does not fit the room kept for it: the stream is put together anew.
        std::vector<std::uint8_t> whole = std::move(before);
        whole.insert(whole.end(), stream_.begin() + static_cast<std::ptrdiff_t>(head_),
                     stream_.end());
        for (const CBIFFRecord* record : tail) record->Write(whole);
        return platform::WriteFileAtomically(path_, whole);
    }
    // The head has exactly the reserved size, so it is copied into place without moving any of the
    // list.
    std::copy(before.begin(), before.end(), stream_.begin());
    // The tail goes after the list only for the write.
    struct Trim {
        std::vector<std::uint8_t>& stream;
        std::size_t size;
        // Runs after the write has returned, and also if appending throws. Without it the tail
        // would stay in the buffer, uncounted, and a second write would put another one after it.
        ~Trim() { stream.resize(size); }
    } trim{stream_, listEnd};
    for (const CBIFFRecord* record : tail) record->Write(stream_);
    return platform::WriteFileAtomically(path_, stream_);
}

// ---------------------------------------------------------------------------------------
// CExcel21File

CExcel21File::CExcel21File()
    : bof_(kBof, {0x07, 0x00, 0x10, 0x00}),
      dimensions_(kDimensions, std::vector<std::uint8_t>(8, 0)),
      eof_(kEof, {}) {
    // Two headers plus 4 and 8 data bytes, 20 in all. The end record is left out because it
    // follows the list.
    ReserveHead(2 * CBIFFRecord::kHeaderSize + bof_.GetLength() + dimensions_.GetLength());
}

CExcel21File::CExcel21File(const std::string& path) : CExcel21File() { SetFilePath(path); }

bool CExcel21File::WriteRecords() {
    const CBIFFRecord* head[] = {&bof_, &dimensions_};
    const CBIFFRecord* tail[] = {&eof_};
    return WriteStream(head, tail);
}

void CExcel21File::SetDimensions(std::uint32_t firstRow, std::uint32_t rowLimit,
                                 std::uint32_t firstColumn, std::uint32_t columnLimit) {
    std::vector<std::uint8_t> data(8);
    std::uint8_t* p = data.data();
    for (const std::uint32_t value : {firstRow, rowLimit, firstColumn, columnLimit})
        p = Put16(p, std::min(value, kMaxIndex));
    // Still 8 bytes whatever the limits, so the head keeps filling its reserved room exactly.
    dimensions_.SetData(std::move(data));
}

bool CExcel21File::SetHeader(std::string_view text) {
    if (text.empty() || text.size() > kMaxLabelLength) return false;
    return InsertRecord(TextRecord(kHeader, text)) >= 0;
}

bool CExcel21File::SetFooter(std::string_view text) {
    if (text.empty() || text.size() > kMaxLabelLength) return false;
    return InsertRecord(TextRecord(kFooter, text)) >= 0;
}

bool CExcel21File::FitsCell(std::uint32_t row, std::uint32_t column) {
    if (row <= kMaxIndex && column <= kMaxIndex) return true;
    // Stays set for the object's life, so a caller can add many cells and ask once at the end
    // whether one was refused.
    refused_ = true;
    return false;
}

void CExcel21File::NoteCell(std::uint32_t row, std::uint32_t column) {
    // Adding 1 cannot overflow, as FitsCell has limited both values. A cell in row 65,535 gives a
    // limit of 65,536, which SetDimensions stores as 65,535.
    rowLimit_ = std::max(rowLimit_, row + 1);
    columnLimit_ = std::max(columnLimit_, column + 1);
}

std::int64_t CExcel21File::AddNote(std::uint32_t row, std::uint32_t column, std::string_view text) {
    if (text.empty() || text.size() > kMaxNoteLength) return static_cast<std::int64_t>(text.size());
    // Checked here rather than through FitsCell, so a refused note does not mark the sheet as
    // having lost a cell.
    if (row > kMaxIndex || column > kMaxIndex) return -1;
    std::vector<std::uint8_t> data(6 + text.size());
    Put16(Put16(Put16(data.data(), row), column), static_cast<std::uint32_t>(text.size()));
    std::memcpy(data.data() + 6, text.data(), text.size());
    return AddRecord(kNote, data.data(), data.size());
}

std::int64_t CExcel21File::AddNumber(std::uint32_t row, std::uint32_t column, double value) {
    if (!FitsCell(row, column)) return -1;
    std::array<std::uint8_t, 15> data;
    std::uint8_t* p = PutCellHead(data.data(), row, column);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Shifting the bits out gives low byte first whatever the byte order of the machine. These 8
    // bytes follow the 7 of the cell head.
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    const std::int64_t index = AddRecord(kNumber, data.data(), data.size());
    NoteCell(row, column);
    return index;
}

std::int64_t CExcel21File::AddLabel(std::uint32_t row, std::uint32_t column,
                                    std::string_view text) {
    // The length is tested before the position, so an empty text outside the sheet returns 0 and
    // does not count as a refused cell.
    if (text.empty() || text.size() > kMaxLabelLength)
        return static_cast<std::int64_t>(text.size());
    if (!FitsCell(row, column)) return -1;
    // Room for the longest label: 7 bytes of cell head, 1 length byte and 255 of text. Only the
    // part in use is added to the list.
    std::array<std::uint8_t, 8 + kMaxLabelLength> data;
    std::uint8_t* p = PutCellHead(data.data(), row, column);
    *p++ = static_cast<std::uint8_t>(text.size());
    std::memcpy(p, text.data(), text.size());
    const std::int64_t index = AddRecord(kLabel, data.data(), 8 + text.size());
    NoteCell(row, column);
    return index;
}

// Walks the whole list, so the cost grows with the sheet. Notes at the position stay, and the size
// test keeps Get16 inside records too short to hold a position.
std::size_t CExcel21File::ClearCell(std::uint32_t row, std::uint32_t column) {
    return RemoveRecordsIf([row, column](std::uint16_t type, std::span<const std::uint8_t> data) {
        return (type == kNumber || type == kLabel) && data.size() >= 4 &&
               Get16(data.data()) == row && Get16(data.data() + 2) == column;
    });
}

}  // namespace pallix
