// Excel 2.1 worksheets: a BIFF2 stream of records gathered in memory and written to disk in
// one go at the end, so that a worksheet is either on disk whole or not at all. Records are
// little-endian; texts are single bytes in the code page the program's texts are in
// (Windows-1252). Standard C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pallix {

// One record: a type and up to 65,535 data bytes.
class CBIFFRecord {
  public:
    static constexpr std::size_t kHeaderSize = 4;  // type and length, 16 bits each
    static constexpr std::size_t kMaxLength = 0xFFFF;

    CBIFFRecord() = default;
    // Data longer than a record holds is cut to kMaxLength.
    CBIFFRecord(std::uint16_t type, std::vector<std::uint8_t> data);

    // Takes the data; false, and nothing changed, when it is longer than a record holds.
    bool SetData(std::vector<std::uint8_t> data);
    void SetType(std::uint16_t type) { type_ = type; }
    // Appends the record as it is written: type, length, then exactly length data bytes.
    void Write(std::vector<std::uint8_t>& out) const;

    std::uint16_t GetType() const { return type_; }
    std::uint16_t GetLength() const { return static_cast<std::uint16_t>(data_.size()); }
    const std::vector<std::uint8_t>& GetData() const { return data_; }

  private:
    std::uint16_t type_ = 0;
    std::vector<std::uint8_t> data_;
};

// A file path and an ordered list of records. The list is kept as the bytes it is written
// as, one after the other, so a million cells cost their bytes and no more; finding a
// record by its index walks the list.
class CBIFFFile {
  public:
    CBIFFFile() = default;
    virtual ~CBIFFFile() = default;
    CBIFFFile(const CBIFFFile&) = delete;
    CBIFFFile& operator=(const CBIFFFile&) = delete;

    // Stores the path only; nothing touches the disk before WriteRecords.
    virtual void SetFilePath(const std::string& path) { path_ = path; }
    const std::string& GetFilePath() const { return path_; }

    // False for an index past the list.
    bool DeleteRecord(std::size_t index);
    // The record taken out of the list; none for an index past it.
    std::optional<CBIFFRecord> RemoveRecord(std::size_t index);
    // Appends a record of the type with the data; its index, or -1 (nothing added) for data
    // longer than a record holds.
    std::int64_t AddRecord(std::uint16_t type, const std::uint8_t* data, std::size_t length);
    std::int64_t InsertRecord(const CBIFFRecord& record);
    std::optional<CBIFFRecord> GetRecord(std::size_t index) const;
    std::size_t GetRecordCount() const { return count_; }
    // Room for about so many bytes of records, so that a long list grows without copying
    // itself over and over.
    void ReserveBytes(std::size_t bytes);
    // Removes every record for which remove(type, data) is true, in one pass; how many went.
    std::size_t RemoveRecordsIf(
        const std::function<bool(std::uint16_t type, std::span<const std::uint8_t> data)>& remove);

    // Writes the records of the list in order through the atomic save: the file at the path
    // is replaced only when every byte reached the disk. False on any failure, the file at
    // the path then being as it was.
    virtual bool WriteRecords();

  protected:
    // Keeps `bytes` free at the start of the list's buffer, so that records written before
    // the list can be put there without copying the list. Called before any record is added.
    void ReserveHead(std::size_t bytes);
    // Writes head, the list and tail as one stream.
    bool WriteStream(std::span<const CBIFFRecord* const> head,
                     std::span<const CBIFFRecord* const> tail);

  private:
    // Where record `index` starts in stream_; stream_.size() for the end of the list.
    std::size_t OffsetOf(std::size_t index) const;
    std::size_t RecordSize(std::size_t offset) const;

    std::string path_;
    std::size_t head_ = 0;              // bytes reserved before the list
    std::vector<std::uint8_t> stream_;  // the reserved head, then every record as written
    std::size_t count_ = 0;
};

// A worksheet: the beginning-of-file and dimensions records, the list of cells and the
// end-of-file record, written in that order.
class CExcel21File : public CBIFFFile {
  public:
    enum RecordType : std::uint16_t {
        kDimensions = 0x0000,
        kNumber = 0x0003,
        kLabel = 0x0004,
        kBof = 0x0009,
        kEof = 0x000A,
        kHeader = 0x0014,
        kFooter = 0x0015,
        kNote = 0x001C,
    };
    static constexpr std::size_t kMaxLabelLength = 255;
    static constexpr std::size_t kMaxNoteLength = 2048;
    // The largest row or column a cell's 16 bits hold.
    static constexpr std::uint32_t kMaxIndex = 0xFFFF;

    CExcel21File();
    explicit CExcel21File(const std::string& path);

    // BOF, DIMENSIONS, the list, EOF.
    bool WriteRecords() override;

    // Limits past 16 bits are stored as 65,535: a sheet whose last row is 65,535 can say no
    // more.
    void SetDimensions(std::uint32_t firstRow, std::uint32_t rowLimit, std::uint32_t firstColumn,
                       std::uint32_t columnLimit);
    // A text of 1 to 255 bytes; false (nothing added) for any other length.
    bool SetHeader(std::string_view text);
    bool SetFooter(std::string_view text);
    // A note of 1 to 2048 bytes: its index; otherwise the text length, nothing added.
    std::int64_t AddNote(std::uint32_t row, std::uint32_t column, std::string_view text);
    // The new cell's index; -1 (nothing added) for a row or column past 16 bits.
    std::int64_t AddNumber(std::uint32_t row, std::uint32_t column, double value);
    // A text of 1 to 255 bytes: the new cell's index; otherwise the text length, nothing
    // added. -1 for a row or column past 16 bits.
    std::int64_t AddLabel(std::uint32_t row, std::uint32_t column, std::string_view text);
    // Removes the number and label cells at the position, so that a cell added next is the
    // only one there; how many went.
    std::size_t ClearCell(std::uint32_t row, std::uint32_t column);

    // The range of the cells added: one past the last row and column holding one (0 and 0
    // without cells). Cleared cells are still counted.
    std::uint32_t GetRowLimit() const { return rowLimit_; }
    std::uint32_t GetColumnLimit() const { return columnLimit_; }
    // A cell was refused for a row or column past 16 bits.
    bool CellsRefused() const { return refused_; }

  private:
    bool FitsCell(std::uint32_t row, std::uint32_t column);
    void NoteCell(std::uint32_t row, std::uint32_t column);

    CBIFFRecord bof_;
    CBIFFRecord dimensions_;
    CBIFFRecord eof_;
    std::uint32_t rowLimit_ = 0;
    std::uint32_t columnLimit_ = 0;
    bool refused_ = false;
};

}  // namespace pallix
