// Table look-up by name and the parsing of a table's definition (fields, memos, keys), joined from its parts.
#include "TopSpeedContent.h"


namespace legacy
{
namespace
{

// Joins the parts in part order. Part numbers are read little-endian; when that does not give the
// numbers 0..n-1, big-endian is tried. A missing part fails.
std::optional<std::vector<uint8_t>> joinParts(const TpsTableData &table)
{
    // A table entry can exist without definition parts, because data and memo records create one
    // too. Without this test, rbegin() below would run on an empty map.
    if (table.parts.empty())
        return std::nullopt;
    for (bool littleEndian : {true, false}) {
        std::map<unsigned, const std::vector<uint8_t> *> byNumber;
        // The map holds pointers into table.parts, so no bytes are copied until the order is
        // known.
        for (const auto &[raw, bytes] : table.parts) {
            // Parts stored as 00 00 and 00 01 read little-endian as 0 and 256, which fails the
            // test below; read big-endian they give 0 and 1.
            unsigned number = littleEndian ? (raw[0] | (raw[1] << 8)) : ((raw[0] << 8) | raw[1]);
            byNumber.emplace(number, &bytes);
        }
        // emplace drops a repeated number, so a smaller map means duplicates. With n distinct
        // numbers, a largest one of n-1 proves that none of 0..n-1 is missing.
        if (byNumber.size() != table.parts.size() || byNumber.rbegin()->first != byNumber.size() - 1)
            continue;
        std::vector<uint8_t> joined;
        for (const auto &entry : byNumber)
            joined.insert(joined.end(), entry.second->begin(), entry.second->end());
        return joined;
    }
    return std::nullopt;
}

// Holds one reading of the definition. openTable moves it into the table after settle has accepted
// it, so a rejected reading leaves no trace there.
struct Definition {
    uint16_t driverVersion = 0;
    uint16_t recordLength = 0;
    std::vector<TpsField> fields;
    std::vector<TpsMemo> memos;
    std::vector<TpsKey> keys;
};

// pictureAlwaysPadded: whether the byte that follows an empty string picture also follows a non-empty
// one. Files seen so far only had empty pictures, so both readings are tried.
std::optional<Definition> parseDefinition(std::span<const uint8_t> bytes, bool pictureAlwaysPadded)
{
    TpsCursor in(bytes);
    Definition d;
    d.driverVersion = in.u16();
    d.recordLength = in.u16();
    uint16_t fieldCount = in.u16();
    uint16_t memoCount = in.u16();
    uint16_t keyCount = in.u16();
    // Testing in.ok() as well as the count ends the loop early when a damaged count asks for more
    // entries than the bytes hold.
    for (uint16_t i = 0; i < fieldCount && in.ok(); ++i) {
        TpsField f;
        f.type = static_cast<TpsType>(in.u8());
        f.offset = in.u16();
        f.name = in.zeroTerminated();
        f.elements = in.u16();
        f.totalLength = in.u16();
        f.flags = in.u16();
        f.number = in.u16();
        // The bytes after the common part depend on the type: DECIMAL adds two single bytes, text
        // adds a length and a picture, other types add nothing. One byte read too many or too few
        // shifts all that follows.
        if (f.type == TpsType::Decimal) {
            f.places = in.u8();
            f.valueBytes = in.u8();
        } else if (isText(f.type)) {
            f.valueBytes = in.u16();
            f.picture = in.zeroTerminated();
            if (f.picture.empty() || pictureAlwaysPadded)
                in.u8();
        }
        d.fields.push_back(std::move(f));
    }
    for (uint16_t i = 0; i < memoCount && in.ok(); ++i) {
        TpsMemo m;
        m.externalName = in.zeroTerminated();
        // An empty external name is followed by one more byte, which has to be skipped before the
        // name is read.
        if (m.externalName.empty())
            in.u8();
        m.name = in.zeroTerminated();
        m.length = in.u16();
        m.flags = in.u16();
        d.memos.push_back(std::move(m));
    }
    for (uint16_t i = 0; i < keyCount && in.ok(); ++i) {
        TpsKey k;
        k.externalName = in.zeroTerminated();
        if (k.externalName.empty())
            in.u8();
        k.name = in.zeroTerminated();
        k.flags = in.u8();
        uint16_t components = in.u16();
        for (uint16_t c = 0; c < components && in.ok(); ++c) {
            TpsKeyComponent component;
            component.field = in.u16();
            component.flags = in.u16();
            k.components.push_back(component);
        }
        d.keys.push_back(std::move(k));
    }
    // Leftover bytes count as failure too. That is how a wrong guess about the picture padding
    // shows up, so openTable can try the other reading.
    if (!in.ok() || !in.atEnd())
        return std::nullopt;
    return d;
}

// Checks that every field lies inside the record, resolves key components to field positions and finds
// the group that holds each field.
bool settle(Definition &d)
{
    // Indexes of the groups around the current field, innermost last. It relies on a group coming
    // before its members.
    std::vector<int> openGroups;
    for (size_t i = 0; i < d.fields.size(); ++i) {
        TpsField &f = d.fields[i];
        // The zero test has to come before the remainder. A length of 12 over 5 elements fails,
        // and a field at offset 10 with length 4 needs a record of at least 14 bytes.
        if (f.elements == 0 || f.totalLength % f.elements != 0 ||
            size_t(f.offset) + f.totalLength > d.recordLength)
            return false;
        // A packed value of n bytes counts as 2n-1 digits, so 5 bytes hold 9. The limit keeps the
        // value within what Decimal can represent.
        if (f.type == TpsType::Decimal && (f.valueBytes == 0 || f.valueBytes > f.elementSize() ||
                                           f.valueBytes * 2 - 1 > Decimal::MaxDigits))
            return false;
        while (!openGroups.empty()) {
            const TpsField &g = d.fields[openGroups.back()];
            // Members are described by their place in the group's first element. A group at offset
            // 4 with 2 elements and 20 bytes in total covers offsets 4 to 13 here, so a field at
            // 14 closes it.
            if (f.offset >= g.offset && f.offset < g.offset + g.elementSize())
                break;
            openGroups.pop_back();
        }
        f.group = openGroups.empty() ? -1 : openGroups.back();
        // Pushed after its own parent is set, so that a group does not become its own holder.
        if (f.type == TpsType::Group)
            openGroups.push_back(static_cast<int>(i));
    }
    for (TpsKey &k : d.keys) {
        for (TpsKeyComponent &c : k.components) {
            auto it = std::find_if(d.fields.begin(), d.fields.end(),
                                   [&](const TpsField &f) { return f.number == c.field; });
            // From here on c.field is a position in d.fields, no longer a stored field number. A
            // value that matches no number is taken as a position if it is in range. Index
            // building and keyStartingWith use it as a subscript without a further test.
            if (it != d.fields.end())
                c.field = static_cast<uint16_t>(it - d.fields.begin());
            else if (c.field >= d.fields.size())
                return false;
        }
    }
    return true;
}

} // namespace

std::string_view TpsField::shortName() const
{
    return afterPrefix(name);
}
std::string_view TpsMemo::shortName() const
{
    return afterPrefix(name);
}
std::string_view TpsKey::shortName() const
{
    return afterPrefix(name);
}

FileError TopSpeedFile::openTable(std::string_view name, TopSpeedTable &table) const
{
    // Cleared first, so a failed call leaves an empty table and not the one opened before.
    table = TopSpeedTable{};
    auto entry = std::find_if(content_->names.begin(), content_->names.end(),
                              [&](const auto &n) { return sameTextNoCase(n.first, name); });
    if (entry == content_->names.end())
        return FileError::NotFound;
    auto data = content_->tables.find(entry->second);
    if (data == content_->tables.end())
        return FileError::BadDefinition;
    auto joined = joinParts(data->second);
    if (!joined)
        return FileError::BadDefinition;
    std::optional<Definition> definition;
    for (bool padded : {false, true}) {
        definition = parseDefinition(*joined, padded);
        if (definition && settle(*definition))
            break;
        // Drops a reading that parsed but did not settle; otherwise the test after the loop would
        // accept it.
        definition.reset();
    }
    if (!definition)
        return FileError::BadDefinition;
    // settle checked the fields against recordLength, so with this test they lie inside each
    // record image too. Longer images are accepted.
    for (const TpsRecord &record : data->second.records)
        if (record.image.size() < definition->recordLength)
            return FileError::Corrupt;
    table.name_ = entry->first;
    table.number_ = entry->second;
    table.driverVersion_ = definition->driverVersion;
    table.recordLength_ = definition->recordLength;
    table.fields_ = std::move(definition->fields);
    table.memos_ = std::move(definition->memos);
    table.keys_ = std::move(definition->keys);
    // Borrowed from the file's content, not copied. The table's records can be used until the
    // TopSpeedFile is destroyed or opened again, even if that open fails.
    table.data_ = &data->second;
    table.zeroTimeIsMidnight_ = content_->options.zeroTimeIsMidnight;
    return FileError::None;
}

const TpsField *TopSpeedTable::field(std::string_view name) const
{
    for (const TpsField &f : fields_)
        if (nameMatches(f.name, name))
            return &f;
    return nullptr;
}

int TopSpeedTable::memoIndex(std::string_view name) const
{
    for (size_t i = 0; i < memos_.size(); ++i)
        if (nameMatches(memos_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

const TpsKey *TopSpeedTable::key(std::string_view name) const
{
    for (const TpsKey &k : keys_)
        if (nameMatches(k.name, name))
            return &k;
    return nullptr;
}

const std::vector<TpsRecord> &TopSpeedTable::records() const
{
    // Gives a table that was not opened a lasting empty list to refer to.
    static const std::vector<TpsRecord> none;
    return data_ ? static_cast<const TpsTableData *>(data_)->records : none;
}

const TpsKey *keyStartingWith(const TopSpeedTable &table, std::string_view fieldName)
{
    for (const TpsKey &k : table.keys())
        if (!k.components.empty() && nameMatches(table.fields()[k.components[0].field].name, fieldName))
            return &k;
    return nullptr;
}

} // namespace legacy
