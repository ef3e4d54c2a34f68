// Test-side TopSpeed writer: tables, rows and memos into sorted records, leaves with prefix sharing and RLE,
// internal pages up to one root, and the file header.
#include "TopSpeedWriter.h"

#include "DateTimeSerial.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace tpstest
{
namespace
{

using legacy::TpsField;

// Low byte first, keeping just the low 16 bits: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t> &out, unsigned v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
// High byte first, so that comparing records byte by byte also orders them by the table and record
// numbers in their headers: 255 is 00 00 00 FF and sorts before 256, 00 00 01 00.
void put32be(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void putText(std::vector<uint8_t> &out, const std::string &s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}
// Writes the n low bytes of v in place, low byte first. There is no bounds check, so the caller
// must have n bytes available at p.
void store(uint8_t *p, uint64_t v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// One record before it is put on a page. The first headerLength bytes are its key: they alone
// decide the sort order and are what parent pages repeat; the rest is payload.
struct RawRecord {
    std::vector<uint8_t> bytes;
    size_t headerLength;
};

// Counts below 0x80 take one byte; larger ones put the low seven bits, marked with 0x80, first and
// the rest in a second byte. 300 becomes AC 02. Two bytes hold at most 0x7FFF, which is why
// encodeRle caps its counts there.
void putCount(std::vector<uint8_t> &out, size_t v)
{
    if (v < 0x80) {
        out.push_back(uint8_t(v));
    } else {
        out.push_back(uint8_t(0x80 | (v & 0x7F)));
        out.push_back(uint8_t(v >> 7));
    }
}

// Encodes records with prefix sharing against the previous record of the same page.
class PageEncoder
{
public:
    // Leaves the encoder unchanged, so the caller can test whether a record fits before adding it.
    size_t sizeWith(const RawRecord &r) const { return encode(r).size(); }
    void add(const RawRecord &r)
    {
        auto e = encode(r);
        content_.insert(content_.end(), e.begin(), e.end());
        previous_ = r.bytes;
        previousHeader_ = r.headerLength;
        first_ = false;
        ++count_;
        // Counts the record as if nothing were shared: its full bytes plus one flag byte and two
        // 16-bit lengths. The total starts at 13 for the page header.
        expanded_ += r.bytes.size() + 5;
    }
    const std::vector<uint8_t> &content() const { return content_; }
    size_t count() const { return count_; }
    size_t expanded() const { return expanded_; }
    bool empty() const { return count_ == 0; }

private:
    // The flag byte holds the number of leading bytes shared with the previous record in its low
    // six bits, 0x80 when a record length follows and 0x40 when a header length follows. After a
    // 20-byte record with a 9-byte header, another of the same shape that agrees in its first 8
    // bytes is written as 08 and its last 12 bytes.
    std::vector<uint8_t> encode(const RawRecord &r) const
    {
        std::vector<uint8_t> out;
        size_t shared = 0;
        // Sharing stops at 63, the largest count that fits below the two flag bits. The first
        // record of a page shares nothing and carries both lengths, so that a page can be decoded
        // on its own.
        if (!first_)
            while (shared < 63 && shared < previous_.size() && shared < r.bytes.size() &&
                   previous_[shared] == r.bytes[shared])
                ++shared;
        uint8_t flags = uint8_t(shared);
        bool newLength = first_ || r.bytes.size() != previous_.size();
        bool newHeader = first_ || r.headerLength != previousHeader_;
        if (newLength)
            flags |= 0x80;
        if (newHeader)
            flags |= 0x40;
        out.push_back(flags);
        if (newLength)
            put16(out, unsigned(r.bytes.size()));
        if (newHeader)
            put16(out, unsigned(r.headerLength));
        out.insert(out.end(), r.bytes.begin() + shared, r.bytes.end());
        return out;
    }
    std::vector<uint8_t> content_;
    std::vector<uint8_t> previous_;
    size_t previousHeader_ = 0;
    bool first_ = true;
    size_t count_ = 0;
    size_t expanded_ = 13;
};

// A leaf or internal page while the tree is being built. The offset is known only after every
// level exists, because it depends on the stored sizes of the pages before it.
struct Page {
    std::vector<uint8_t> body; // after the 13-byte header, as stored
    size_t uncompressedBody = 0;
    size_t expanded = 0;
    size_t count = 0;
    uint8_t level = 0;
    std::vector<uint8_t> firstHeader; // key bytes of the first record below this page
    size_t offset = 0;
};

// Turns a field's stored bytes into key bytes that sort correctly under plain unsigned byte
// comparison. For an array this takes the first element. Types without a case of their own go in
// as stored.
std::vector<uint8_t> keyBytes(const TpsField &f, const std::vector<uint8_t> &image, bool noCase)
{
    std::vector<uint8_t> out(image.begin() + f.offset, image.begin() + f.offset + f.elementSize());
    switch (f.type) {
    case TpsType::Short:
    case TpsType::Long:
        std::reverse(out.begin(), out.end());
        // Flipping the sign bit puts negative numbers before positive ones: as a Short, -1 becomes
        // 7F FF and 5 becomes 80 05.
        out[0] ^= 0x80;
        break;
    case TpsType::UShort:
    case TpsType::ULong:
        std::reverse(out.begin(), out.end());
        break;
    case TpsType::String:
        if (noCase)
            for (auto &c : out)
                c = uint8_t(std::toupper(c));
        break;
    default:
        break;
    }
    return out;
}

} // namespace

// The output alternates between a literal count with its bytes and a count of further repeats of
// the last literal byte. For ABBBBC it is 02 A B 03 01 C: the first B travels as a literal and the
// 03 stands for the other three.
std::vector<uint8_t> encodeRle(const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < data.size()) {
        // Literal bytes up to and including the first byte of the next run of at least three.
        size_t j = i;
        while (j < data.size() && !(j + 2 < data.size() && data[j] == data[j + 1] && data[j] == data[j + 2]))
            ++j;
        size_t literalEnd = std::min(j + 1, data.size());
        // A literal longer than 0x7FFF is cut here. Then i has not reached literalEnd, the repeat
        // count is written as 0, and the next round continues with the remaining literal bytes.
        size_t literal = std::min<size_t>(literalEnd - i, 0x7FFF);
        putCount(out, literal);
        out.insert(out.end(), data.begin() + i, data.begin() + i + literal);
        i += literal;
        // Data that ends in a literal gets no repeat count after it.
        if (i >= data.size())
            break;
        size_t run = 0;
        if (i == literalEnd)
            while (i + run < data.size() && data[i + run] == data[i - 1] && run < 0x7FFF)
                ++run;
        putCount(out, run);
        i += run;
    }
    return out;
}

// The image takes the record length the table has at this moment, so fields must be declared and
// groups closed before rows are added.
Row::Row(TableBuilder &table, uint32_t number)
    : table_(&table), number_(number), image_(table.recordLength(), 0)
{
    // Text fields start blank, as a cleared record buffer holds them.
    for (const TpsField &f : table.fields())
        if (f.type == TpsType::String)
            std::fill(image_.begin() + f.offset, image_.begin() + f.offset + f.totalLength, ' ');
}

// Finds the address of one value inside the image. element indexes the field's own array,
// groupElement the repeated group around it. A field at offset 4 in a group with 6-byte elements
// is found at 4 + 2 * 6 = 16 for groupElement 2.
uint8_t *Row::place(const std::string &field, size_t element, size_t groupElement, size_t &size,
                    const TpsField *&declared)
{
    declared = table_->find(field);
    if (!declared || element >= declared->elements)
        throw std::invalid_argument("no such field or element: " + field);
    size_t offset = declared->offset + element * declared->elementSize();
    if (groupElement > 0) {
        // Groups with a single element cannot be indexed, so the walk goes outwards to the nearest
        // one that repeats.
        int g = declared->group;
        while (g >= 0 && table_->fields()[g].elements <= 1)
            g = table_->fields()[g].group;
        if (g < 0 || groupElement >= table_->fields()[g].elements)
            throw std::invalid_argument("no such group element: " + field);
        offset += groupElement * table_->fields()[g].elementSize();
    }
    size = declared->elementSize();
    return image_.data() + offset;
}

// Integer types keep the low bytes of the value without a range check, so -1 in a Short is stored
// as FF FF. Real and decimal fields are passed on to their own setters.
Row &Row::set(const std::string &field, int64_t value, size_t element, size_t groupElement)
{
    size_t size;
    const TpsField *f;
    uint8_t *p = place(field, element, groupElement, size, f);
    switch (f->type) {
    case TpsType::Byte:
    case TpsType::Short:
    case TpsType::UShort:
    case TpsType::Long:
    case TpsType::ULong:
        store(p, uint64_t(value), size);
        break;
    case TpsType::Date:
        legacy::packDateSerial(value, p);
        break;
    case TpsType::Time:
        legacy::packTimeSerial(value, p);
        break;
    case TpsType::Real:
    case TpsType::SReal:
        return setReal(field, double(value), element, groupElement);
    case TpsType::Decimal:
        return setDecimal(field, std::to_string(value), element, groupElement);
    default:
        throw std::invalid_argument("not a number field: " + field);
    }
    return *this;
}

// Stores the bit pattern of the floating point value, low byte first; an SReal is first narrowed
// to float.
Row &Row::setReal(const std::string &field, double value, size_t element, size_t groupElement)
{
    size_t size;
    const TpsField *f;
    uint8_t *p = place(field, element, groupElement, size, f);
    if (f->type == TpsType::Real)
        store(p, std::bit_cast<uint64_t>(value), 8);
    else if (f->type == TpsType::SReal)
        store(p, std::bit_cast<uint32_t>(float(value)), 4);
    else
        throw std::invalid_argument("not a real field: " + field);
    return *this;
}

Row &Row::setDecimal(const std::string &field, const std::string &value, size_t element, size_t groupElement)
{
    size_t size;
    const TpsField *f;
    uint8_t *p = place(field, element, groupElement, size, f);
    auto d = legacy::Decimal::parse(value);
    if (!d)
        throw std::invalid_argument("not a decimal: " + value);
    // For other field types the truncated number goes back through set(). The two methods cannot
    // call each other endlessly, since set() comes here only for Decimal fields and those do not
    // take this branch.
    if (f->type != TpsType::Decimal)
        return set(field, d->truncated(), element, groupElement);
    // A decimal that does not fit is an error, whereas setText() cuts its value to the field.
    if (!d->toPacked(std::span<uint8_t>(p, f->valueBytes), f->places))
        throw std::invalid_argument("decimal does not fit: " + value);
    return *this;
}

// The whole field is overwritten first, so a shorter text leaves nothing of an earlier one behind.
// In five bytes ABCDEF becomes ABCDE as String, ABCD and a NUL as CString, and 04 ABCD as PString.
Row &Row::setText(const std::string &field, const std::string &value, size_t element, size_t groupElement)
{
    size_t size;
    const TpsField *f;
    uint8_t *p = place(field, element, groupElement, size, f);
    switch (f->type) {
    case TpsType::String:
        std::memset(p, ' ', size);
        std::memcpy(p, value.data(), std::min(size, value.size()));
        break;
    case TpsType::CString:
        std::memset(p, 0, size);
        std::memcpy(p, value.data(), std::min(size - 1, value.size()));
        break;
    case TpsType::PString: {
        std::memset(p, 0, size);
        size_t n = std::min(size - 1, value.size());
        p[0] = uint8_t(n);
        std::memcpy(p + 1, value.data(), n);
        break;
    }
    default:
        throw std::invalid_argument("not a text field: " + field);
    }
    return *this;
}

// The memo is named without the prefix and kept under its position in the table's memo list, the
// index that build() writes into the segment headers. A second call replaces the bytes.
Row &Row::setMemo(const std::string &memo, const std::string &bytes)
{
    for (size_t i = 0; i < table_->memos_.size(); ++i) {
        if (legacy::TpsMemo const &m = table_->memos_[i]; m.name == table_->prefix_ + ":" + memo) {
            memos_[i] = bytes;
            return *this;
        }
    }
    throw std::invalid_argument("no such memo: " + memo);
}

// Overwrites image bytes regardless of field boundaries, but never extends the record.
Row &Row::setRaw(size_t offset, const std::vector<uint8_t> &bytes)
{
    if (offset + bytes.size() > image_.size())
        throw std::invalid_argument("raw bytes past the record");
    std::copy(bytes.begin(), bytes.end(), image_.begin() + offset);
    return *this;
}

TableBuilder::TableBuilder(TopSpeedWriter &writer, std::string name, std::string prefix)
    : writer_(&writer), name_(std::move(name)), prefix_(std::move(prefix))
{
}

// Places a field at the current end of the record. The returned reference points into fields_ and
// is good only until the next append.
TpsField &TableBuilder::append(const std::string &name, TpsType type, size_t elementSize, size_t elements)
{
    TpsField f;
    f.type = type;
    f.offset = uint16_t(recordLength_);
    f.name = prefix_ + ":" + name;
    f.elements = uint16_t(elements);
    f.totalLength = uint16_t(elementSize * elements);
    f.number = uint16_t(fields_.size());
    // Index of the innermost open group, or -1 at the top level; Row::place() follows these links
    // outwards.
    f.group = openGroups_.empty() ? -1 : int(openGroups_.back());
    fields_.push_back(f);
    // A group adds no length itself; its members do, and endGroup() then accounts for the
    // repetitions.
    if (type != TpsType::Group)
        recordLength_ += elementSize * elements;
    return fields_.back();
}

TableBuilder &TableBuilder::field(const std::string &name, TpsType type, size_t elements)
{
    size_t size = 0;
    switch (type) {
    case TpsType::Byte:
        size = 1;
        break;
    case TpsType::Short:
    case TpsType::UShort:
        size = 2;
        break;
    case TpsType::Date:
    case TpsType::Time:
    case TpsType::Long:
    case TpsType::ULong:
    case TpsType::SReal:
        size = 4;
        break;
    case TpsType::Real:
        size = 8;
        break;
    default:
        throw std::invalid_argument("use decimal(), text() or beginGroup() for " + name);
    }
    append(name, type, size, elements);
    return *this;
}

TableBuilder &TableBuilder::decimal(const std::string &name, size_t bytes, size_t places, size_t elements)
{
    TpsField &f = append(name, TpsType::Decimal, bytes, elements);
    f.places = uint8_t(places);
    f.valueBytes = uint16_t(bytes);
    return *this;
}

TableBuilder &TableBuilder::text(const std::string &name, size_t length, size_t elements, TpsType type,
                                 const std::string &picture)
{
    TpsField &f = append(name, type, length, elements);
    f.valueBytes = uint16_t(length);
    f.picture = picture;
    return *this;
}

TableBuilder &TableBuilder::beginGroup(const std::string &name, size_t elements)
{
    append(name, TpsType::Group, 0, elements);
    // An index rather than a pointer, because fields_ may move its contents while the members are
    // appended.
    openGroups_.push_back(fields_.size() - 1);
    return *this;
}

// Needs an open group. The members have advanced the record by one element, and the other elements
// are added here: a group at offset 10 with 3 elements and 6 bytes of members ends at 16, gets a
// total length of 18, and the next field starts at 28.
TableBuilder &TableBuilder::endGroup()
{
    TpsField &g = fields_[openGroups_.back()];
    openGroups_.pop_back();
    size_t elementSize = recordLength_ - g.offset;
    g.totalLength = uint16_t(elementSize * g.elements);
    recordLength_ = g.offset + g.totalLength;
    return *this;
}

// Memos and blobs share one list, so their indexes run on in the order of declaration.
TableBuilder &TableBuilder::memo(const std::string &name, size_t length)
{
    memos_.push_back({"", prefix_ + ":" + name, uint16_t(length), 0});
    return *this;
}

TableBuilder &TableBuilder::blob(const std::string &name)
{
    memos_.push_back({"", prefix_ + ":" + name, 0, 0x07});
    return *this;
}

// Key fields must already be declared, as each component stores the field's index. A trailing
// minus is removed from the name before the lookup.
TableBuilder &TableBuilder::key(const std::string &name, const std::vector<std::string> &fields,
                                uint8_t flags)
{
    legacy::TpsKey k;
    k.name = prefix_ + ":" + name;
    k.flags = flags;
    for (std::string f : fields) {
        bool descending = !f.empty() && f.back() == '-';
        if (descending)
            f.pop_back();
        const TpsField *declared = find(f);
        if (!declared)
            throw std::invalid_argument("no such key field: " + f);
        k.components.push_back({uint16_t(declared - fields_.data()), uint16_t(descending ? 1 : 0)});
    }
    keys_.push_back(std::move(k));
    return *this;
}

// Rows are held by pointer, so a returned reference stays valid when more rows follow. Record
// numbers run through all tables of the writer and start at 2.
Row &TableBuilder::addRow()
{
    rows_.push_back(std::unique_ptr<Row>(new Row(*this, writer_->nextRecordNumber())));
    return *rows_.back();
}

// Accepts the name with or without the table prefix.
const TpsField *TableBuilder::find(const std::string &name) const
{
    for (const TpsField &f : fields_)
        if (f.name == name || f.name == prefix_ + ":" + name)
            return &f;
    return nullptr;
}

// Serializes the table's layout: the counts first, then fields, memos and keys in the order of
// declaration. Names are NUL-terminated, so the entries have varying lengths and can only be read
// in sequence.
std::vector<uint8_t> TableBuilder::definition(bool pictureAlwaysPadded) const
{
    std::vector<uint8_t> d;
    bool blobs = std::any_of(memos_.begin(), memos_.end(), [](const auto &m) { return m.isBlob(); });
    put16(d, blobs ? 2 : 1);
    put16(d, unsigned(recordLength_));
    put16(d, unsigned(fields_.size()));
    put16(d, unsigned(memos_.size()));
    put16(d, unsigned(keys_.size()));
    for (const TpsField &f : fields_) {
        d.push_back(uint8_t(f.type));
        put16(d, f.offset);
        putText(d, f.name);
        put16(d, f.elements);
        put16(d, f.totalLength);
        put16(d, f.flags);
        put16(d, f.number);
        // Only decimals and text fields have extra data after the common part, so the type decides
        // where the next field starts.
        if (f.type == TpsType::Decimal) {
            d.push_back(f.places);
            d.push_back(uint8_t(f.valueBytes));
        } else if (legacy::isText(f.type)) {
            put16(d, f.valueBytes);
            putText(d, f.picture);
            // An empty picture is its NUL plus one more zero byte; a non-empty one gets that byte
            // only when the option asks for it.
            if (f.picture.empty() || pictureAlwaysPadded)
                d.push_back(0);
        }
    }
    for (const auto &m : memos_) {
        putText(d, m.externalName);
        // An empty external name is stored as 00 01; the keys below follow the same rule.
        if (m.externalName.empty())
            d.push_back(1);
        putText(d, m.name);
        put16(d, m.length);
        put16(d, m.flags);
    }
    for (const auto &k : keys_) {
        putText(d, k.externalName);
        if (k.externalName.empty())
            d.push_back(1);
        putText(d, k.name);
        d.push_back(k.flags);
        put16(d, unsigned(k.components.size()));
        for (const auto &c : k.components) {
            put16(d, fields_[c.field].number);
            put16(d, c.flags);
        }
    }
    return d;
}

TopSpeedWriter::TopSpeedWriter(WriterOptions options) : options_(options) {}

TableBuilder &TopSpeedWriter::addTable(const std::string &name, const std::string &prefix)
{
    tables_.push_back(std::unique_ptr<TableBuilder>(new TableBuilder(*this, name, prefix)));
    // The table is already in the list, so the first gets 2 * 1 - 1 = 1 and the second 3.
    tables_.back()->number_ = uint32_t(2 * tables_.size() - 1);
    return *tables_.back();
}

TableBuilder *TopSpeedWriter::table(const std::string &name)
{
    for (auto &t : tables_)
        if (t->name_ == name)
            return t.get();
    return nullptr;
}

// Collects the records of all tables, sorts them, fills leaves, stacks internal pages up to a
// root, assigns offsets and only then writes bytes. Tables and rows are left as they are, so it
// can be called again after more rows are added.
std::vector<uint8_t> TopSpeedWriter::build()
{
    std::vector<RawRecord> records;
    for (const auto &table : tables_) {
        const uint32_t number = table->number_;
        // Starts a record with the table number, high byte first, and its kind, so that a table's
        // records sort together and, within it, by kind.
        auto head = [&](uint8_t kind) {
            std::vector<uint8_t> b;
            put32be(b, number);
            b.push_back(kind);
            return b;
        };
        // The header covers 0xFE and the name; the table number behind it is payload and takes no
        // part in sorting.
        RawRecord name{{0xFE}, 1 + table->name_.size()};
        name.bytes.insert(name.bytes.end(), table->name_.begin(), table->name_.end());
        put32be(name.bytes, number);
        records.push_back(std::move(name));

        auto definition = table->definition(options_.pictureAlwaysPadded);
        // With a part size of 100, a definition of 250 bytes is split into parts of 100, 100 and
        // 50.
        size_t partSize = options_.definitionPartSize ? options_.definitionPartSize : definition.size();
        for (size_t part = 0, at = 0; at < definition.size() || part == 0; ++part, at += partSize) {
            auto b = head(0xFA);
            // The part number lies within the sorted header, so its byte order also affects the
            // order of records: low byte first, part 256 is 00 01 and comes before part 1, 01 00.
            if (options_.bigEndianPartNumbers) {
                b.push_back(uint8_t(part >> 8));
                b.push_back(uint8_t(part));
            } else {
                b.push_back(uint8_t(part));
                b.push_back(uint8_t(part >> 8));
            }
            size_t end = std::min(definition.size(), at + partSize);
            b.insert(b.end(), definition.begin() + at, definition.begin() + end);
            // An omitted part still uses up its number, so the parts after it keep theirs and a
            // gap remains. The header is 4 + 1 + 2 bytes.
            if (part != options_.omitDefinitionPart)
                records.push_back({std::move(b), 7});
        }

        for (const auto &row : table->rows_) {
            auto b = head(0xF3);
            put32be(b, row->number_);
            b.insert(b.end(), row->image_.begin(), row->image_.end());
            records.push_back({std::move(b), 9});

            for (const auto &[index, text] : row->memos_) {
                bool blob = table->memos_[index].isBlob();
                std::vector<uint8_t> data;
                // A blob's size precedes its contents and counts towards the first segment: with
                // 10000-byte segments, a blob of 10000 bytes gives segments of 10000 and 4. An
                // empty memo gives no record, an empty blob one holding just the size.
                if (blob)
                    put32(data, uint32_t(text.size()));
                data.insert(data.end(), text.begin(), text.end());
                size_t segmentSize = blob ? options_.blobSegmentSize : options_.memoSegmentSize;
                for (size_t at = 0, segment = 0; at < data.size(); at += segmentSize, ++segment) {
                    auto m = head(0xFC);
                    put32be(m, row->number_);
                    m.push_back(uint8_t(index));
                    m.push_back(uint8_t(segment >> 8));
                    m.push_back(uint8_t(segment));
                    m.insert(m.end(), data.begin() + at,
                             data.begin() + std::min(data.size(), at + segmentSize));
                    // The 12 header bytes are table number, kind, record number, memo index and
                    // segment number, the last two taking one and two bytes.
                    if (segment != options_.omitMemoSegment)
                        records.push_back({std::move(m), 12});
                }
            }

            if (!options_.writeKeyEntries)
                continue;
            for (size_t k = 0; k < table->keys_.size(); ++k) {
                const auto &key = table->keys_[k];
                // In a key entry the kind byte is the position of the key in the table.
                auto e = head(uint8_t(k));
                for (const auto &c : key.components) {
                    auto bytes = keyBytes(table->fields_[c.field], row->image_, key.noCase());
                    // Inverting the bytes reverses their order, so larger values sort first: the
                    // Short 5 goes from 80 05 to 7F FA.
                    if (c.descending())
                        for (auto &byte : bytes)
                            byte = uint8_t(~byte);
                    e.insert(e.end(), bytes.begin(), bytes.end());
                }
                // The record number leads from the entry to its row and keeps entries with equal
                // key values distinct. The whole entry is header, so all of it is sorted on.
                put32be(e, row->number_);
                size_t length = e.size();
                records.push_back({std::move(e), length});
            }
        }
    }
    std::sort(records.begin(), records.end(), [](const RawRecord &a, const RawRecord &b) {
        return std::lexicographical_compare(a.bytes.begin(), a.bytes.begin() + a.headerLength,
                                            b.bytes.begin(), b.bytes.begin() + b.headerLength);
    });
    records.insert(records.begin(), RawRecord{{}, 0}); // the empty record that starts the first leaf

    // Leaves.
    auto pack = [&](const std::vector<uint8_t> &content) {
        // The compressed form is used only when it is strictly shorter. Otherwise the content is
        // stored raw, and the two sizes in the page header come out equal.
        auto packed = options_.compress ? encodeRle(content) : content;
        return options_.compress && packed.size() < content.size() ? packed : content;
    };
    std::vector<std::vector<Page>> levels(1);
    {
        PageEncoder encoder;
        std::vector<uint8_t> first;
        auto finish = [&] {
            Page page;
            page.count = encoder.count();
            page.firstHeader = first;
            page.uncompressedBody = encoder.content().size();
            page.expanded = encoder.expanded();
            page.body = pack(encoder.content());
            levels[0].push_back(std::move(page));
            // A fresh encoder makes the next page start without sharing anything from this one.
            encoder = PageEncoder();
        };
        for (const RawRecord &r : records) {
            // Capacity is measured before compression. A record larger than the capacity still
            // goes onto an empty page, where it stays alone unless the next one adds up to no more
            // than the limit.
            if (!encoder.empty() && encoder.content().size() + encoder.sizeWith(r) > options_.leafCapacity)
                finish();
            if (encoder.empty())
                first.assign(r.bytes.begin(), r.bytes.begin() + r.headerLength);
            encoder.add(r);
        }
        // The last page is never empty, since the list holds at least the empty record.
        finish();
    }

    // Internal levels up to a single root. Their bodies hold the child list (stored raw, filled in once
    // every page has its offset) and then the children's first keys, which alone may be compressed.
    while (levels.back().size() > 1) {
        // This reference is valid only until the new level is pushed onto levels below. With a
        // fanout of 40, 100 leaves get 3 parents and those one root; the fanout must be at least 2
        // for the levels to shrink.
        auto &children = levels.back();
        std::vector<Page> parents;
        for (size_t at = 0; at < children.size(); at += options_.fanout) {
            Page page;
            page.level = uint8_t(levels.size());
            size_t end = std::min(children.size(), at + options_.fanout);
            page.count = end - at;
            page.firstHeader = children[at].firstHeader;
            PageEncoder keys;
            for (size_t c = at; c < end; ++c)
                keys.add({children[c].firstHeader, children[c].firstHeader.size()});
            page.uncompressedBody = page.count * 4 + keys.content().size();
            page.expanded = 13 + page.uncompressedBody;
            // Room for the child list is reserved now, because page offsets depend on body sizes
            // and must be known before the list can be filled.
            page.body = std::vector<uint8_t>(page.count * 4, 0);
            auto tail = pack(keys.content());
            page.body.insert(page.body.end(), tail.begin(), tail.end());
            parents.push_back(std::move(page));
        }
        levels.push_back(std::move(parents));
    }
    // Pages start behind the 0x200-byte file header, each rounded up to a multiple of 0x100: a
    // body of 300 bytes makes 313 with its header and occupies 0x200.
    size_t offset = 0x200;
    for (auto &pages : levels)
        for (auto &page : pages) {
            page.offset = offset;
            offset += (13 + page.body.size() + 0xFF) / 0x100 * 0x100;
        }
    // Parents took their children in consecutive blocks, so child c of page p is number p * fanout
    // + c one level down. References count 0x100-byte units from 0x200: a page at 0x600 is 4.
    for (size_t l = 1; l < levels.size(); ++l)
        for (size_t p = 0; p < levels[l].size(); ++p)
            for (size_t c = 0; c < levels[l][p].count; ++c)
                store(levels[l][p].body.data() + 4 * c,
                      (levels[l - 1][p * options_.fanout + c].offset - 0x200) / 0x100, 4);

    std::vector<uint8_t> file(offset, 0);
    layout_ = WrittenLayout{};
    for (auto &pages : levels)
        for (auto &page : pages) {
            // Both sizes go into 16-bit header fields, so a larger page is refused rather than
            // written with a truncated size.
            if (page.body.size() + 13 > 0xFFFF || page.uncompressedBody + 13 > 0xFFFF)
                throw std::length_error("page too large; lower the leaf capacity");
            uint8_t *p = file.data() + page.offset;
            store(p, page.offset, 4);
            store(p + 4, 13 + page.body.size(), 2);
            store(p + 6, 13 + page.uncompressedBody, 2);
            // Capped instead of refused, as heavy prefix sharing can push the unshared size past
            // 16 bits on a page that is itself small enough.
            store(p + 8, std::min<size_t>(page.expanded, 0xFFFF), 2);
            store(p + 10, page.count, 2);
            p[12] = page.level;
            std::copy(page.body.begin(), page.body.end(), p + 13);
            (page.level == 0 ? layout_.leafPages : layout_.internalPages).push_back(page.offset);
        }
    // The top level has exactly one page; when all records fit on one leaf, that leaf is the root.
    const Page &root = levels.back().front();
    layout_.rootPage = root.offset;

    uint8_t *h = file.data();
    store(h + 4, 0x200, 2);
    store(h + 6, file.size(), 4);
    store(h + 0x0A, file.size(), 4);
    std::memcpy(h + 0x0E, "tOpS", 4);
    // The last record number is stored high byte first, unlike the sizes and references around it.
    for (int i = 0; i < 4; ++i)
        h[0x14 + i] = uint8_t(lastRecord_ >> (8 * (3 - i)));
    store(h + 0x18, 1, 4);
    store(h + 0x1C, (root.offset - 0x200) / 0x100, 4);
    // The unit just past the last page: for a file of 0xA00 bytes it is 8.
    uint32_t endRef = uint32_t((file.size() - 0x200) / 0x100);
    // Two lists of 60 references, starts at 0x20 and ends at 0x110, fill the header up to 0x200.
    // The first pair spans all pages; in the others start equals end, so they are empty.
    for (int i = 0; i < 60; ++i) {
        store(h + 0x20 + 4 * i, i == 0 ? 0 : endRef, 4);
        store(h + 0x110 + 4 * i, endRef, 4);
    }
    return file;
}

void TopSpeedWriter::save(const std::string &path)
{
    auto bytes = build();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // Checked after writing, which also catches a file that could not be opened, because the
    // stream stays in its failed state.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace tpstest
