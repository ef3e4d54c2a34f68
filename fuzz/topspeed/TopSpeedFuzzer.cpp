// Fuzz target: a TopSpeed file opened and walked whole: every table's definition, every record's fields
// and elements as bytes, numbers and texts, every memo, and every key's index with a look-up.
#include "TopSpeedFile.h"

#include <algorithm>

namespace
{

// Arrays of thousands of elements give nothing a few dozen do not.
constexpr std::size_t MAX_ELEMENTS = 32;

void walkTable(const legacy::TopSpeedTable &table)
{
    using namespace legacy;
    for (const TpsRecord &record : table.records()) {
        for (const TpsField &field : table.fields()) {
            const std::size_t elements =
                std::min<std::size_t>(std::max<std::size_t>(field.elements, 1), MAX_ELEMENTS);
            for (std::size_t e = 0; e < elements; ++e) {
                table.bytes(record, field, e);
                table.number(record, field, e);
                table.real(record, field, e);
                table.text(record, field, e);
                table.bytes(record, field, e, 1);
            }
        }
        for (std::size_t m = 0; m < table.memos().size(); ++m) {
            std::string memo;
            table.memo(record, static_cast<int>(m), memo);
        }
    }
    for (const TpsField &field : table.fields())
        table.field(field.shortName());
    for (const TpsKey &key : table.keys()) {
        table.key(key.shortName());
        TopSpeedIndex index(table, key);
        if (index.size() > 0) {
            index.lowerBound(index.partsAt(index.size() / 2));
            index.lowerBound({});
        }
    }
    if (!table.fields().empty()) {
        TopSpeedIndex byFields(table, {&table.fields().front(), &table.fields().back()});
        if (byFields.size() > 0)
            byFields.lowerBound(byFields.partsAt(0));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace legacy;
    const std::vector<std::uint8_t> bytes(data, data + size);
    TopSpeedFile file;
    FileError error = file.open(bytes);
    // The owner of the encrypted seeds, so that their pages are reached too.
    if (error == FileError::InvalidFile)
        error = file.open(bytes, TpsOptions{"a", true});
    if (error != FileError::None)
        return 0;
    for (const std::string &name : file.tableNames()) {
        TopSpeedTable table;
        if (file.openTable(name, table) == FileError::None)
            walkTable(table);
    }
    TopSpeedTable unnamed;
    if (file.openTable("", unnamed) == FileError::None)
        walkTable(unnamed);
    return 0;
}
