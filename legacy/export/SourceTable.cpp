// Reading the previous version's tables by field name.
#include "SourceTable.h"

#include <set>

namespace qzexport
{

using legacy::FileError;

// Resolves the layout's names once, to a field or a memo, so that the readers number(), real() and
// text() need only a map look-up per value. Those readers don't return failures: they give 0 or
// what text there is and keep the first error in error_, so a loop over the records must check
// error().
FileError SourceTable::open(const legacy::TopSpeedFile &file, std::string_view name,
                            std::span<const WantedField> wanted)
{
    // The entries hold field pointers obtained from table_, so they must go before another table
    // is opened into it.
    resolved_.clear();
    error_ = FileError::None;
    if (FileError e = file.openTable(name, table_); e != FileError::None)
        return e;
    // Memos claimed by name are gathered before the main pass, so that an early fallback can't
    // take a memo that a later layout entry names. With memo 0 named by a later entry, a fallback
    // skips it and takes memo 1.
    std::set<int> namedMemos;
    for (const WantedField &w : wanted)
        if (int m = table_.memoIndex(w.name); m >= 0)
            namedMemos.insert(m);
    int nextUnnamedMemo = 0;
    for (const WantedField &w : wanted) {
        Resolved r;
        if (w.absent) {
            // The empty entry is needed: without it resolve() would look the name up in the table
            // and could find a field there.
            resolved_.emplace(w.name, r);
            continue;
        }
        r.field = table_.field(w.name);
        if (r.field) {
            bool numeric = legacy::isNumeric(r.field->type);
            if (numeric != (w.kind == WantedField::Number))
                return FileError::BadDefinition;
        } else if (w.kind == WantedField::Text) {
            r.memo = table_.memoIndex(w.name);
            if (r.memo < 0 && w.memoFallback) {
                while (nextUnnamedMemo < int(table_.memos().size()) && namedMemos.count(nextUnnamedMemo))
                    ++nextUnnamedMemo;
                // The counter moves past a memo once it is taken, so two fallback texts never
                // share one; they are served in layout order.
                if (nextUnnamedMemo < int(table_.memos().size()) && !table_.memos()[nextUnnamedMemo].isBlob())
                    r.memo = nextUnnamedMemo++;
            }
        }
        if (w.required && !r.field && r.memo < 0)
            return FileError::BadDefinition;
        resolved_.emplace(w.name, r);
    }
    return FileError::None;
}

// Never returns null. Misses are cached too, as an entry with neither field nor memo, and the
// pointer stays valid while further names are added because std::map doesn't move its nodes.
const SourceTable::Resolved *SourceTable::resolve(std::string_view name)
{
    auto it = resolved_.find(name);
    if (it == resolved_.end()) {
        // A name outside the layout is looked up as it is first used.
        Resolved r{table_.field(name), -1};
        if (!r.field)
            r.memo = table_.memoIndex(name);
        it = resolved_.emplace(std::string(name), r).first;
    }
    return &it->second;
}

// Sees only names already resolved, by the layout or by an earlier read; any other name gives null
// even if the table has such a field. indexOn() relies on this when no key fits.
const legacy::TpsField *SourceTable::field(std::string_view name) const
{
    auto it = resolved_.find(name);
    return it == resolved_.end() ? nullptr : it->second.field;
}

legacy::Decimal SourceTable::number(const legacy::TpsRecord &record, std::string_view name, size_t element)
{
    const Resolved *r = resolve(name);
    // An element past the field's count reads as 0 without setting error_, just like a missing
    // field.
    if (!r || !r->field || element >= r->field->elements)
        return legacy::Decimal();
    auto value = table_.number(record, *r->field, element);
    if (!value) {
        if (error_ == FileError::None)
            error_ = FileError::Corrupt;
        return legacy::Decimal();
    }
    return *value;
}

double SourceTable::real(const legacy::TpsRecord &record, std::string_view name)
{
    const Resolved *r = resolve(name);
    if (!r || !r->field)
        return 0;
    auto value = table_.real(record, *r->field);
    if (!value) {
        if (error_ == FileError::None)
            error_ = FileError::Corrupt;
        return 0;
    }
    return *value;
}

std::string SourceTable::text(const legacy::TpsRecord &record, std::string_view name, size_t width)
{
    const Resolved *r = resolve(name);
    std::string out;
    if (r && r->field) {
        out = table_.text(record, *r->field);
    } else if (r && r->memo >= 0) {
        if (FileError e = table_.memo(record, r->memo, out);
            e != FileError::None && error_ == FileError::None)
            error_ = e;
    }
    // The width counts stored bytes, before any conversion to UTF-8 can lengthen the text.
    if (out.size() > width)
        out.resize(width);
    return out;
}

legacy::TopSpeedIndex indexOn(const SourceTable &table, std::string_view field)
{
    if (const legacy::TpsKey *key = legacy::keyStartingWith(table.table(), field))
        return legacy::TopSpeedIndex(table.table(), *key);
    const legacy::TpsField *own = table.field(field);
    return legacy::TopSpeedIndex(table.table(), own ? std::vector<const legacy::TpsField *>{own}
                                                    : std::vector<const legacy::TpsField *>{});
}

} // namespace qzexport
