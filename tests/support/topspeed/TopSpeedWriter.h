// Test-side TopSpeed writer: builds files of one or more tables (fields, arrays, groups, memos, blobs,
// keys, records) in the container layout the reader expects, with switches for the layout's variants
// (compression, page tree depth, definitions split in parts) so that tests can cover each of them.
#pragma once

#include "Decimal.h"
#include "TopSpeedFile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tpstest
{

using legacy::TpsType;

struct WriterOptions {
    size_t leafCapacity = 2000;    // bytes of records (after prefix sharing) per leaf page
    size_t fanout = 40;            // children per internal page
    bool compress = true;          // RLE-compress pages where that saves space
    size_t definitionPartSize = 0; // 0 keeps each definition in one part
    bool bigEndianPartNumbers = false;
    bool pictureAlwaysPadded = false; // also write the spare byte after a non-empty picture
    size_t memoSegmentSize = 256;
    size_t blobSegmentSize = 10000;
    bool writeKeyEntries = true;
    // Damage on purpose: leave out this definition part or this segment of every memo (none by default).
    size_t omitDefinitionPart = SIZE_MAX;
    size_t omitMemoSegment = SIZE_MAX;
};

class TableBuilder;

class Row
{
public:
    Row &set(const std::string &field, int64_t value, size_t element = 0, size_t groupElement = 0);
    Row &set(const std::string &field, int value, size_t element = 0, size_t groupElement = 0)
    {
        return set(field, int64_t{value}, element, groupElement);
    }
    Row &setReal(const std::string &field, double value, size_t element = 0, size_t groupElement = 0);
    // DECIMAL fields take the value's text ("12.5"); other numeric fields read it as a number.
    Row &setDecimal(const std::string &field, const std::string &value, size_t element = 0,
                    size_t groupElement = 0);
    // STRING pads with blanks, CSTRING ends with a NUL, PSTRING starts with its length; cut to the field.
    Row &setText(const std::string &field, const std::string &value, size_t element = 0,
                 size_t groupElement = 0);
    Row &setMemo(const std::string &memo, const std::string &bytes);
    Row &setRaw(size_t offset, const std::vector<uint8_t> &bytes);

    uint32_t recordNumber() const { return number_; }
    const std::vector<uint8_t> &image() const { return image_; }

private:
    friend class TableBuilder;
    friend class TopSpeedWriter;
    Row(TableBuilder &table, uint32_t number);
    uint8_t *place(const std::string &field, size_t element, size_t groupElement, size_t &size,
                   const legacy::TpsField *&declared);
    TableBuilder *table_;
    uint32_t number_;
    std::vector<uint8_t> image_;
    std::map<size_t, std::string> memos_;
};

class TableBuilder
{
public:
    // Fields are laid out one after another; the prefix is put before every name ("PRE:NAME").
    TableBuilder &field(const std::string &name, TpsType type, size_t elements = 1);
    TableBuilder &decimal(const std::string &name, size_t bytes, size_t places, size_t elements = 1);
    TableBuilder &text(const std::string &name, size_t length, size_t elements = 1,
                       TpsType type = TpsType::String, const std::string &picture = {});
    TableBuilder &beginGroup(const std::string &name, size_t elements = 1);
    TableBuilder &endGroup();
    TableBuilder &memo(const std::string &name, size_t length);
    TableBuilder &blob(const std::string &name);
    // flags as stored: 0x01 DUP, 0x04 NOCASE, 0x10 PRIMARY; descending components end with "-".
    TableBuilder &key(const std::string &name, const std::vector<std::string> &fields, uint8_t flags = 0x01);

    Row &addRow();
    const std::string &name() const { return name_; }
    size_t recordLength() const { return recordLength_; }
    const std::vector<legacy::TpsField> &fields() const { return fields_; }

private:
    friend class TopSpeedWriter;
    friend class Row;
    TableBuilder(class TopSpeedWriter &writer, std::string name, std::string prefix);
    legacy::TpsField &append(const std::string &name, TpsType type, size_t elementSize, size_t elements);
    const legacy::TpsField *find(const std::string &name) const;
    std::vector<uint8_t> definition(bool pictureAlwaysPadded) const;

    TopSpeedWriter *writer_;
    std::string name_;
    std::string prefix_;
    uint32_t number_ = 0;
    size_t recordLength_ = 0;
    std::vector<legacy::TpsField> fields_;
    std::vector<legacy::TpsMemo> memos_;
    std::vector<legacy::TpsKey> keys_;
    std::vector<size_t> openGroups_;
    std::vector<std::unique_ptr<Row>> rows_;
};

// Where the pages of the last build went, for tests that damage a chosen page.
struct WrittenLayout {
    std::vector<size_t> leafPages;     // file offsets
    std::vector<size_t> internalPages; // file offsets
    size_t rootPage = 0;
};

class TopSpeedWriter
{
public:
    explicit TopSpeedWriter(WriterOptions options = {});
    // Table numbers are handed out sparsely (1, 3, 5, ...) so that nothing may rely on them being dense.
    TableBuilder &addTable(const std::string &name, const std::string &prefix);
    // The table of that name; nullptr when there is none.
    TableBuilder *table(const std::string &name);
    std::vector<uint8_t> build();
    void save(const std::string &path);
    const WrittenLayout &layout() const { return layout_; }

private:
    friend class TableBuilder;
    uint32_t nextRecordNumber() { return ++lastRecord_; }
    WriterOptions options_;
    std::vector<std::unique_ptr<TableBuilder>> tables_;
    uint32_t lastRecord_ = 1;
    WrittenLayout layout_;
};

// The page compression of the format, as the driver writes it.
std::vector<uint8_t> encodeRle(const std::vector<uint8_t> &data);

} // namespace tpstest
