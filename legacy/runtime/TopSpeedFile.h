// Read-only access to TopSpeed files, the run time's database container: one file holds several tables,
// each found by name, with its definition (fields, memos, keys), data records and memo or blob segments.
// The whole file is read and checked when it is opened; a damaged file gives an error, never a read past
// its data.
#pragma once

#include "Decimal.h"
#include "FileError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace legacy
{

enum class TpsType : uint8_t {
    Byte = 0x01,
    Short = 0x02,
    UShort = 0x03,
    Date = 0x04,
    Time = 0x05,
    Long = 0x06,
    ULong = 0x07,
    SReal = 0x08,
    Real = 0x09,
    Decimal = 0x0A,
    String = 0x12,
    CString = 0x13,
    PString = 0x14,
    Group = 0x16,
};

bool isNumeric(TpsType type);
bool isText(TpsType type);

struct TpsField {
    TpsType type = TpsType::Byte;
    uint16_t offset = 0;
    std::string name;         // as stored, usually "PRE:NAME"
    uint16_t elements = 1;    // 1, or the product of the array's dimensions
    uint16_t totalLength = 0; // bytes over all elements
    uint16_t flags = 0;
    uint16_t number = 0;
    uint8_t places = 0;      // DECIMAL: digits after the point
    uint16_t valueBytes = 0; // DECIMAL: bytes of one element; strings: declared length
    std::string picture;
    int group = -1; // index of the innermost GROUP that holds this field, -1 at the top

    uint16_t elementSize() const { return elements ? totalLength / elements : totalLength; }
    // The name without its "PRE:" prefix.
    std::string_view shortName() const;
};

struct TpsMemo {
    std::string externalName;
    std::string name;
    uint16_t length = 0;
    uint16_t flags = 0;
    bool isBlob() const { return flags & 0x04; }
    std::string_view shortName() const;
};

struct TpsKeyComponent {
    uint16_t field = 0; // index into the table's fields
    uint16_t flags = 0;
    bool descending() const { return flags & 0x01; }
};

struct TpsKey {
    std::string externalName;
    std::string name;
    uint8_t flags = 0;
    std::vector<TpsKeyComponent> components;
    bool noCase() const { return flags & 0x04; }
    std::string_view shortName() const;
};

struct TpsRecord {
    uint32_t number = 0;
    std::vector<uint8_t> image;
};

struct TpsHeader {
    uint32_t fileLength = 0;
    uint32_t fileLengthAgain = 0;
    uint32_t lastRecordNumber = 0;
    uint32_t changeCount = 0;
    uint32_t rootPage = 0;                             // page reference: file offset = ref * 0x100 + 0x200
    std::vector<std::pair<uint32_t, uint32_t>> blocks; // page references, end exclusive
};

struct TpsOptions {
    // The owner string of an owner-encrypted file; empty for a plain file.
    std::string owner;
    // A packed TIME of zero reads as 1 (midnight) instead of 0 (no time).
    bool zeroTimeIsMidnight = false;
};

class TopSpeedTable;

class TopSpeedFile
{
public:
    TopSpeedFile();
    ~TopSpeedFile();
    TopSpeedFile(TopSpeedFile &&) noexcept;
    TopSpeedFile &operator=(TopSpeedFile &&) noexcept;

    FileError open(const std::string &path, const TpsOptions &options = {});
    FileError open(std::vector<uint8_t> bytes, const TpsOptions &options = {});
    // Only the 512-byte header, for a file or a header on its own.
    static FileError readHeader(std::span<const uint8_t> bytes, TpsHeader &header);

    const TpsHeader &header() const;
    bool wasEncrypted() const;
    // Names as stored, in the file's order.
    std::vector<std::string> tableNames() const;
    // The table of that name (compared without case); NotFound when the file has none.
    FileError openTable(std::string_view name, TopSpeedTable &table) const;

    struct Content;

private:
    std::unique_ptr<Content> content_;
};

class TopSpeedTable
{
public:
    const std::string &name() const { return name_; }
    uint32_t number() const { return number_; }
    uint16_t minimumDriverVersion() const { return driverVersion_; }
    uint16_t recordLength() const { return recordLength_; }
    const std::vector<TpsField> &fields() const { return fields_; }
    const std::vector<TpsMemo> &memos() const { return memos_; }
    const std::vector<TpsKey> &keys() const { return keys_; }

    // By the name after its prefix, without case; nullptr / -1 when absent.
    const TpsField *field(std::string_view name) const;
    int memoIndex(std::string_view name) const;
    const TpsKey *key(std::string_view name) const;

    // Data records in record-number order (the table's own order).
    const std::vector<TpsRecord> &records() const;

    // The bytes of one element of a field. groupElement picks the element of the nearest enclosing array
    // of groups. Empty when the element lies outside the field or the record.
    std::span<const uint8_t> bytes(const TpsRecord &record, const TpsField &field, size_t element = 0,
                                   size_t groupElement = 0) const;
    // A numeric field's value: integers and DECIMALs exactly, DATE and TIME as the run time's serials,
    // REAL and SREAL rounded to 15 places. nullopt for text and groups, and for a damaged DECIMAL.
    std::optional<Decimal> number(const TpsRecord &record, const TpsField &field, size_t element = 0,
                                  size_t groupElement = 0) const;
    std::optional<double> real(const TpsRecord &record, const TpsField &field, size_t element = 0,
                               size_t groupElement = 0) const;
    // A text field's bytes in the file's code page: STRING as stored (with its padding), CSTRING up to
    // its NUL, PSTRING by its length byte. Empty for other types.
    std::string text(const TpsRecord &record, const TpsField &field, size_t element = 0,
                     size_t groupElement = 0) const;
    // A memo's text, or a blob's payload. An absent memo is empty; BadMemo when a segment is missing or
    // a blob's length does not match its data.
    FileError memo(const TpsRecord &record, int memoIndex, std::string &out) const;

private:
    friend class TopSpeedFile;
    std::string name_;
    uint32_t number_ = 0;
    uint16_t driverVersion_ = 0;
    uint16_t recordLength_ = 0;
    std::vector<TpsField> fields_;
    std::vector<TpsMemo> memos_;
    std::vector<TpsKey> keys_;
    const void *data_ = nullptr; // the file's content for this table
    bool zeroTimeIsMidnight_ = false;
};

// Records of a table in the order of a key (or of a list of fields), equal keys in record-number order;
// with the look-up of the first record whose key is at or after a value.
class TopSpeedIndex
{
public:
    using Part = std::variant<Decimal, std::string>;

    TopSpeedIndex(const TopSpeedTable &table, const TpsKey &key);
    // Ascending on the given fields, compared with case.
    TopSpeedIndex(const TopSpeedTable &table, std::vector<const TpsField *> fields);

    size_t size() const { return entries_.size(); }
    const TpsRecord &operator[](size_t i) const { return *entries_[i].record; }
    // The position of the first record whose leading key components are at or after the values (fewer
    // values than components compare as a prefix); size() when there is none. Numbers compare by value,
    // texts without trailing blanks.
    size_t lowerBound(const std::vector<Part> &values) const;
    // The key components of the record at a position.
    const std::vector<Part> &partsAt(size_t i) const { return entries_[i].parts; }

private:
    struct Component {
        const TpsField *field;
        bool descending;
        bool noCase;
    };
    struct Entry {
        const TpsRecord *record;
        std::vector<Part> parts;
    };
    void build(const TopSpeedTable &table);
    int compare(const std::vector<Part> &a, const std::vector<Part> &b, size_t count) const;
    std::vector<Component> components_;
    std::vector<Entry> entries_;
};

// The first key of the table whose first component is the named field; nullptr when there is none.
const TpsKey *keyStartingWith(const TopSpeedTable &table, std::string_view fieldName);

// Decodes a page's RLE stream into exactly expectedSize bytes; nullopt when the stream is malformed or
// gives more or fewer bytes. One spare byte after the last step is allowed, as the driver writes it.
std::optional<std::vector<uint8_t>> decodeTopSpeedRle(std::span<const uint8_t> stream, size_t expectedSize);

// Decrypts an owner-encrypted file in place (whole 64-byte units); false when its length is no multiple
// of 64.
bool decryptTopSpeed(std::vector<uint8_t> &bytes, std::string_view owner);

} // namespace legacy
