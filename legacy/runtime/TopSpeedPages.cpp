// Reading a TopSpeed file: header, owner decryption, the page tree, RLE pages and the prefix-shared records
// of the leaves, sorted into per-table content.
#include "TopSpeedContent.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace legacy
{
namespace
{

constexpr size_t HeaderSize = 0x200;
// 4 + 2 + 2 + 2 + 2 + 1 bytes, in the order in which walkTree reads them.
constexpr size_t PageHeaderSize = 13;
constexpr int MaxTreeDepth = 64;

bool plainHeader(std::span<const uint8_t> bytes)
{
    // 0x12 is 0x0E plus the four mark bytes, so the comparison stays inside the data. open also
    // uses this test to see whether decryption worked.
    return bytes.size() >= 0x12 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0 &&
           std::memcmp(bytes.data() + 0x0E, "tOpS", 4) == 0;
}

uint64_t pageOffset(uint32_t ref)
{
    // Computed in 64 bits, as a large 32-bit reference times 0x100 would wrap round. Reference 3
    // gives 0x500.
    return uint64_t(ref) * 0x100 + HeaderSize;
}

FileError readFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return (errno == ENOENT || errno == ENOTDIR) ? FileError::NotFound : FileError::AccessDenied;
    bytes.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        // The header stores the file length in 32 bits, so a larger file cannot be valid, and
        // reading stops here.
        if (bytes.size() > 0xFFFFFFFFu) {
            std::fclose(file);
            return FileError::InvalidFile;
        }
    }
    // fread returns 0 both at the end and on an error. ferror tells them apart and must be asked
    // before the file is closed.
    bool failed = std::ferror(file);
    std::fclose(file);
    // A folder opens on Linux but cannot be read.
    return failed ? (errno == EISDIR ? FileError::AccessDenied : FileError::ReadFailed) : FileError::None;
}

// Rebuilds the records of leaf pages and files them in the content by table. It copies the bytes
// it keeps, so the page buffer may go away afterwards.
class LeafDecoder
{
public:
    explicit LeafDecoder(TopSpeedFile::Content &content) : content_(content) {}

    FileError decode(std::span<const uint8_t> data, uint16_t count)
    {
        TpsCursor in(data);
        std::vector<uint8_t> previous;
        uint16_t length = 0;
        uint16_t headerLength = 0;
        for (uint16_t i = 0; i < count; ++i) {
            // The low six bits of the flags count the bytes taken over from the previous record.
            // The top two say whether a new record length and header length follow; otherwise the
            // last ones still hold. Flags 0x83 with length 10 mean 3 shared bytes and 7 from the
            // page.
            uint8_t flags = in.u8();
            if (flags & 0x80)
                length = in.u16();
            if (flags & 0x40)
                headerLength = in.u16();
            // The first record of a page sets both lengths and shares nothing.
            if (i == 0 && (flags & 0xC0) != 0xC0)
                return FileError::Corrupt;
            size_t shared = flags & 0x3F;
            // A shared count above length would make the subtraction below wrap round to a huge
            // size.
            if (shared > previous.size() || shared > length)
                return FileError::Corrupt;
            auto rest = in.take(length - shared);
            if (!in.ok())
                return FileError::Corrupt;
            std::vector<uint8_t> record(previous.begin(), previous.begin() + shared);
            record.insert(record.end(), rest.begin(), rest.end());
            if (FileError e = take(record, headerLength); e != FileError::None)
                return e;
            // The whole rebuilt record is kept, since the next one may share bytes that this one
            // had itself taken over.
            previous = std::move(record);
        }
        return FileError::None;
    }

private:
    FileError take(const std::vector<uint8_t> &r, uint16_t headerLength)
    {
        // Too short for a table number and a kind byte; such a record is skipped, not treated as
        // damage.
        if (r.size() < 5)
            return FileError::None;
        // Name records start with this mark instead of a table number, so they must be sorted out
        // before the first four bytes are read as one.
        if (r[0] == 0xFE) {
            if (headerLength < 1 || size_t(headerLength) + 4 > r.size())
                return FileError::Corrupt;
            // headerLength counts the mark byte too. With 6, the name is bytes 1 to 5 and the
            // table number bytes 6 to 9.
            std::string name(reinterpret_cast<const char *>(r.data() + 1), headerLength - 1);
            content_.names.emplace_back(std::move(name), bigEndian32(r.data() + headerLength));
            return FileError::None;
        }
        uint32_t table = bigEndian32(r.data());
        switch (r[4]) {
        case 0xF3: { // data record
            // 4 bytes of table number, the kind byte and 4 bytes of record number. The image may
            // still be too short here; openTable compares it with the record length.
            if (r.size() < 9)
                return FileError::Corrupt;
            auto &records = content_.tables[table].records;
            TpsRecord record{bigEndian32(r.data() + 5), std::vector<uint8_t>(r.begin() + 9, r.end())};
            records.push_back(std::move(record));
            return FileError::None;
        }
        case 0xFA: { // table definition part
            if (r.size() < 7)
                return FileError::Corrupt;
            // The part number stays as two raw bytes, because joinParts works out its byte order
            // from all the parts together.
            content_.tables[table].parts.emplace_back(std::array<uint8_t, 2>{r[5], r[6]},
                                                      std::vector<uint8_t>(r.begin() + 7, r.end()));
            return FileError::None;
        }
        case 0xFC: { // memo or blob segment
            // 4 bytes of table, 1 of kind, 4 of owning record, 1 of memo index and 2 of segment
            // number.
            if (r.size() < 12)
                return FileError::Corrupt;
            uint32_t owner = bigEndian32(r.data() + 5);
            uint8_t index = r[9];
            uint16_t segment = uint16_t((r[10] << 8) | r[11]);
            auto &segments = content_.tables[table].memos[{owner, index}];
            // A second segment with the same number leaves no way to tell which one belongs to the
            // memo, so the file is refused.
            if (!segments.emplace(segment, std::vector<uint8_t>(r.begin() + 12, r.end())).second)
                return FileError::Corrupt;
            return FileError::None;
        }
        default: // keys, statistics and collation tables are not needed for reading
            return FileError::None;
        }
    }

    TopSpeedFile::Content &content_;
};

FileError walkTree(std::span<const uint8_t> file, TopSpeedFile::Content &content)
{
    LeafDecoder leaves(content);
    std::set<uint64_t> visited;
    // Depth-first in child order, so that leaves (and their records) come in key order.
    std::vector<std::pair<uint32_t, int>> stack{{content.header.rootPage, 0}};
    while (!stack.empty()) {
        auto [ref, depth] = stack.back();
        stack.pop_back();
        uint64_t offset = pageOffset(ref);
        // Refusing a page seen before stops loops in damaged references, and also keeps a page
        // with two parents from adding its records twice.
        if (depth > MaxTreeDepth || offset + PageHeaderSize > file.size() || !visited.insert(offset).second)
            return FileError::Corrupt;
        TpsCursor header(file.subspan(offset, PageHeaderSize));
        uint32_t own = header.u32();
        uint16_t storedSize = header.u16();
        uint16_t uncompressedSize = header.u16();
        header.u16(); // size with prefix sharing undone
        uint16_t count = header.u16();
        uint8_t level = header.u8();
        // A page stores its own file offset, which shows whether the reference led to a real page.
        // The minimum sizes keep the subtractions of PageHeaderSize below from wrapping round.
        if (own != offset || storedSize < PageHeaderSize || uncompressedSize < PageHeaderSize ||
            offset + storedSize > file.size())
            return FileError::Corrupt;
        auto body = file.subspan(offset + PageHeaderSize, storedSize - PageHeaderSize);
        if (level > 0) {
            // The child list is stored raw even when the separator keys after it are compressed.
            TpsCursor children(body);
            std::vector<uint32_t> refs(count);
            for (auto &child : refs)
                child = children.u32();
            if (!children.ok())
                return FileError::Corrupt;
            // Pushed in reverse, because the stack gives back the last one first: children 5, 7, 9
            // go on as 9, 7, 5 and are visited as 5, 7, 9.
            for (auto it = refs.rbegin(); it != refs.rend(); ++it)
                stack.emplace_back(*it, depth + 1);
            continue;
        }
        // Declared outside the branch because records may refer to it until decode is done.
        std::vector<uint8_t> expanded;
        std::span<const uint8_t> records = body;
        // Equal sizes mean that the page is stored uncompressed.
        if (storedSize != uncompressedSize) {
            auto decoded = decodeTopSpeedRle(body, uncompressedSize - PageHeaderSize);
            if (!decoded)
                return FileError::Corrupt;
            expanded = std::move(*decoded);
            records = expanded;
        }
        if (FileError e = leaves.decode(records, count); e != FileError::None)
            return e;
    }
    return FileError::None;
}

} // namespace

bool isNumeric(TpsType type)
{
    switch (type) {
    case TpsType::Byte:
    case TpsType::Short:
    case TpsType::UShort:
    case TpsType::Date:
    case TpsType::Time:
    case TpsType::Long:
    case TpsType::ULong:
    case TpsType::SReal:
    case TpsType::Real:
    case TpsType::Decimal:
        return true;
    // Groups, texts and type bytes outside the enum end up here.
    default:
        return false;
    }
}

bool isText(TpsType type)
{
    return type == TpsType::String || type == TpsType::CString || type == TpsType::PString;
}

// The stream alternates between a count with that many literal bytes and a count of further copies
// of the last byte. 03 41 42 43 02 gives 41 42 43 43 43 for an expected size of 5.
std::optional<std::vector<uint8_t>> decodeTopSpeedRle(std::span<const uint8_t> stream, size_t expectedSize)
{
    std::vector<uint8_t> out;
    out.reserve(expectedSize);
    size_t pos = 0;
    auto count = [&](size_t &value) {
        if (pos >= stream.size())
            return false;
        value = stream[pos++];
        // Counts below 0x80 take one byte. Larger ones take two, low seven bits first: 85 02 is 5
        // + 2 * 128 = 261.
        if (value & 0x80) {
            if (pos >= stream.size())
                return false;
            value = (value & 0x7F) | (size_t(stream[pos++]) << 7);
        }
        return true;
    };
    while (out.size() < expectedSize) {
        size_t literal = 0;
        // A literal of zero is refused, so each round makes progress and out.back() below has a
        // byte to return.
        if (!count(literal) || literal == 0 || literal > stream.size() - pos ||
            literal > expectedSize - out.size())
            return std::nullopt;
        out.insert(out.end(), stream.begin() + pos, stream.begin() + pos + literal);
        pos += literal;
        // A page may end with a literal and no repeat count after it. If the stream ran out too
        // early, the size test after the loop fails.
        if (out.size() == expectedSize || pos >= stream.size())
            break;
        size_t repeat = 0;
        if (!count(repeat) || repeat > expectedSize - out.size())
            return std::nullopt;
        out.insert(out.end(), repeat, out.back());
    }
    // After the last step at most one spare byte may remain.
    if (out.size() != expectedSize || stream.size() - pos > 1)
        return std::nullopt;
    return out;
}

// Content exists from the start, so header() and tableNames() work before any open.
TopSpeedFile::TopSpeedFile() : content_(std::make_unique<Content>()) {}
// This and the moves are defined here because Content is only declared in the header, and
// unique_ptr needs the full type to delete it.
TopSpeedFile::~TopSpeedFile() = default;
TopSpeedFile::TopSpeedFile(TopSpeedFile &&) noexcept = default;
TopSpeedFile &TopSpeedFile::operator=(TopSpeedFile &&) noexcept = default;

const TpsHeader &TopSpeedFile::header() const
{
    return content_->header;
}
bool TopSpeedFile::wasEncrypted() const
{
    return content_->encrypted;
}

std::vector<std::string> TopSpeedFile::tableNames() const
{
    std::vector<std::string> names;
    for (const auto &entry : content_->names)
        names.push_back(entry.first);
    return names;
}

FileError TopSpeedFile::readHeader(std::span<const uint8_t> bytes, TpsHeader &header)
{
    if (!plainHeader(bytes))
        return FileError::InvalidFile;
    if (bytes.size() < HeaderSize)
        return FileError::Corrupt;
    TpsCursor in(bytes.first(HeaderSize));
    in.u32();
    // The header states its own size, which must be the 0x200 bytes read here.
    if (in.u16() != HeaderSize)
        return FileError::InvalidFile;
    header = TpsHeader{};
    header.fileLength = in.u32();
    header.fileLengthAgain = in.u32();
    // Skips the four mark bytes that plainHeader tests at 0x0E, and two more.
    in.take(4 + 2);
    // Stored big-endian, unlike the numbers around it.
    auto last = in.take(4);
    header.lastRecordNumber = bigEndian32(last.data());
    header.changeCount = in.u32();
    header.rootPage = in.u32();
    // All 60 starts come first, then all 60 ends, so the pairs can be formed only in a second
    // pass. The fields before them take 0x20 bytes, and 0x20 + 2 * 240 is exactly 0x200. Unused
    // entries are kept.
    std::array<uint32_t, 60> starts{};
    for (auto &s : starts)
        s = in.u32();
    for (auto s : starts)
        header.blocks.emplace_back(s, in.u32());
    return FileError::None;
}

FileError TopSpeedFile::open(const std::string &path, const TpsOptions &options)
{
    std::vector<uint8_t> bytes;
    if (FileError e = readFile(path, bytes); e != FileError::None) {
        // Drops what was open before, as the other overload does when it fails.
        content_ = std::make_unique<Content>();
        return e;
    }
    return open(std::move(bytes), options);
}

FileError TopSpeedFile::open(std::vector<uint8_t> bytes, const TpsOptions &options)
{
    // The new content is built aside and put in place at the very end, so a failure at any step
    // leaves an empty file object, not a half-read one.
    auto content = std::make_unique<Content>();
    content_ = std::make_unique<Content>();
    content->options = options;
    if (!plainHeader(bytes)) {
        // Decryption itself cannot tell a wrong owner; the header test afterwards does. A file
        // that is already plain skips this branch, and a given owner is then ignored.
        if (options.owner.empty() || !decryptTopSpeed(bytes, options.owner) || !plainHeader(bytes))
            return FileError::InvalidFile;
        content->encrypted = true;
    }
    if (FileError e = readHeader(bytes, content->header); e != FileError::None)
        return e;
    // A file shorter than its header says was cut off; bytes past that length are not ours.
    if (content->header.fileLength < HeaderSize || content->header.fileLength > bytes.size())
        return FileError::Corrupt;
    // walkTree checks pages against this length, so a page reaching into bytes beyond it is
    // refused.
    std::span<const uint8_t> file(bytes.data(), content->header.fileLength);
    if (FileError e = walkTree(file, *content); e != FileError::None)
        return e;
    for (auto &[number, table] : content->tables) {
        std::stable_sort(table.records.begin(), table.records.end(),
                         [](const TpsRecord &a, const TpsRecord &b) { return a.number < b.number; });
        // After the sort, equal numbers are neighbours. Starting at 1 lets tables with no record
        // or a single one pass.
        for (size_t i = 1; i < table.records.size(); ++i)
            if (table.records[i].number == table.records[i - 1].number)
                return FileError::Corrupt;
    }
    content_ = std::move(content);
    return FileError::None;
}

} // namespace legacy
