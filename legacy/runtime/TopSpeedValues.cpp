// Decoding field values, memos and blobs of TopSpeed data records.
#include "DateTimeSerial.h"
#include "TopSpeedContent.h"

#include <bit>

namespace legacy
{
namespace
{

// Turns the raw bytes of one record into numbers, floating values, text and memo contents. The
// field decoders all start from bytes(), which finds the slice belonging to a field, array element
// and group element and hands back an empty span when there is none. number() and real() call each
// other for the types they do not decode themselves, and report an unusable field as nullopt,
// while text() returns an empty string. memo() works apart from these, joining stored segments
// found by record number and memo index. Multi-byte values are assembled from the lowest byte up,
// so the host's byte order does not matter.
template <typename T> T littleEndian(std::span<const uint8_t> b)
{
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= std::make_unsigned_t<T>(b[i]) << (8 * i);
    return static_cast<T>(v);
}

} // namespace

std::span<const uint8_t> TopSpeedTable::bytes(const TpsRecord &record, const TpsField &field, size_t element,
                                              size_t groupElement) const
{
    if (element >= field.elements)
        return {};
    // With offset 10, elements of 4 bytes and element 2, the slice starts at 18; group element 3
    // of a 20-byte group then moves it to 78.
    size_t offset = size_t(field.offset) + element * field.elementSize();
    if (groupElement > 0) {
        // Members of an array of groups carry the offsets of element 0.
        int g = field.group;
        // Groups that do not repeat are passed over, so groupElement counts in the nearest
        // enclosing group with more than one element.
        while (g >= 0 && fields_[g].elements <= 1)
            g = fields_[g].group;
        if (g < 0 || groupElement >= fields_[g].elements)
            return {};
        offset += groupElement * fields_[g].elementSize();
    }
    size_t size = field.elementSize();
    // The slice must fit both the bytes actually present and the declared record length, as either
    // may be the shorter.
    if (offset + size > record.image.size() || offset + size > recordLength_)
        return {};
    return std::span<const uint8_t>(record.image).subspan(offset, size);
}

// Each case checks the slice length before decoding, so a field that lies outside the record ends
// in nullopt, as do the types with no numeric form here.
std::optional<Decimal> TopSpeedTable::number(const TpsRecord &record, const TpsField &field, size_t element,
                                             size_t groupElement) const
{
    auto b = bytes(record, field, element, groupElement);
    auto need = [&](size_t n) { return b.size() >= n; };
    switch (field.type) {
    case TpsType::Byte:
        if (need(1))
            return Decimal::fromInteger(b[0]);
        break;
    case TpsType::Short:
        if (need(2))
            return Decimal::fromInteger(littleEndian<int16_t>(b));
        break;
    case TpsType::UShort:
        if (need(2))
            return Decimal::fromInteger(littleEndian<uint16_t>(b));
        break;
    case TpsType::Long:
        if (need(4))
            return Decimal::fromInteger(littleEndian<int32_t>(b));
        break;
    case TpsType::ULong:
        if (need(4))
            return Decimal::fromInteger(littleEndian<uint32_t>(b));
        break;
    case TpsType::Date:
        if (need(4))
            return Decimal::fromInteger(dateSerialFromPacked(b.data()));
        break;
    case TpsType::Time:
        if (need(4))
            return Decimal::fromInteger(timeSerialFromPacked(b.data(), zeroTimeIsMidnight_));
        break;
    case TpsType::SReal:
    case TpsType::Real:
        if (auto r = real(record, field, element, groupElement))
            return Decimal::fromDouble(*r, 15);
        break;
    case TpsType::Decimal:
        // Only the first valueBytes bytes hold the packed digits; places sets the decimal point.
        if (need(field.valueBytes))
            return Decimal::fromPacked(b.first(field.valueBytes), field.places);
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<double> TopSpeedTable::real(const TpsRecord &record, const TpsField &field, size_t element,
                                          size_t groupElement) const
{
    auto b = bytes(record, field, element, groupElement);
    if (field.type == TpsType::Real && b.size() >= 8)
        return std::bit_cast<double>(littleEndian<uint64_t>(b));
    if (field.type == TpsType::SReal && b.size() >= 4)
        return double(std::bit_cast<float>(littleEndian<uint32_t>(b)));
    // A real field that is too short must stop here: number() would call back into this method for
    // the same field without end.
    if (field.type == TpsType::Real || field.type == TpsType::SReal)
        return std::nullopt;
    if (auto n = number(record, field, element, groupElement))
        return n->toDouble();
    return std::nullopt;
}

std::string TopSpeedTable::text(const TpsRecord &record, const TpsField &field, size_t element,
                                size_t groupElement) const
{
    auto b = bytes(record, field, element, groupElement);
    const char *p = reinterpret_cast<const char *>(b.data());
    switch (field.type) {
    case TpsType::String:
        return std::string(p, b.size());
    case TpsType::CString: {
        size_t n = 0;
        while (n < b.size() && b[n] != 0)
            ++n;
        return std::string(p, n);
    }
    case TpsType::PString:
        if (b.empty())
            return {};
        // The first byte is the length, capped by the room behind it: a length of 9 in an 8-byte
        // field gives 7 characters.
        return std::string(p + 1, std::min<size_t>(b[0], b.size() - 1));
    default:
        return {};
    }
}

FileError TopSpeedTable::memo(const TpsRecord &record, int memoIndex, std::string &out) const
{
    out.clear();
    if (memoIndex < 0 || size_t(memoIndex) >= memos_.size() || !data_)
        return FileError::BadMemo;
    const auto &memos = static_cast<const TpsTableData *>(data_)->memos;
    auto found = memos.find({record.number, static_cast<uint8_t>(memoIndex)});
    // A record without segments for this memo has an empty memo, which is no error.
    if (found == memos.end())
        return FileError::None;
    // Segments are numbered from 0 without a gap.
    uint16_t expected = 0;
    for (const auto &[segment, bytes] : found->second) {
        // Segments 0, 1, 3 fail at the third, where 2 was expected.
        if (segment != expected++)
            return FileError::BadMemo;
        out.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }
    // A blob begins with its own length in four bytes, which must match what follows: 10 joined
    // bytes need a length of 6. The prefix is read after joining, so it may even span segments,
    // and is removed from the result.
    if (memos_[memoIndex].isBlob()) {
        if (out.size() < 4)
            return out.clear(), FileError::BadMemo;
        uint32_t length = littleEndian<uint32_t>(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(out.data()), 4));
        if (length != out.size() - 4)
            return out.clear(), FileError::BadMemo;
        out.erase(0, 4);
    }
    return FileError::None;
}

} // namespace legacy
