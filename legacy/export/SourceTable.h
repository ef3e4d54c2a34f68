// A table of the previous version's database read through a layout of wanted fields, each by name: a
// record of another version is copied field by field by name, and a field the table lacks reads as 0 or
// blank. Read failures are kept (the first one) so that a loop can stop at once.
#pragma once

#include "TopSpeedFile.h"

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace qzexport
{

struct WantedField {
    enum Kind { Number, Text };
    const char *name;
    Kind kind;
    bool required = false;     // the table cannot be read without it (a key the export joins on)
    bool memoFallback = false; // a text that, when no field or memo has its name, takes the next unnamed memo
    bool absent = false;       // not in this layout: reads as 0 or blank whatever the table holds
};

class SourceTable
{
public:
    // NotFound when the table is absent; BadDefinition when a required field is missing or a field has a
    // type of the other kind.
    legacy::FileError open(const legacy::TopSpeedFile &file, std::string_view name,
                           std::span<const WantedField> wanted);

    const legacy::TopSpeedTable &table() const { return table_; }
    const std::vector<legacy::TpsRecord> &records() const { return table_.records(); }
    const legacy::TpsField *field(std::string_view name) const;

    legacy::Decimal number(const legacy::TpsRecord &record, std::string_view name, size_t element = 0);
    double real(const legacy::TpsRecord &record, std::string_view name);
    // The stored bytes (in the file's code page), cut to width.
    std::string text(const legacy::TpsRecord &record, std::string_view name, size_t width);

    legacy::FileError error() const { return error_; }

private:
    struct Resolved {
        const legacy::TpsField *field = nullptr;
        int memo = -1;
    };
    const Resolved *resolve(std::string_view name);
    legacy::TopSpeedTable table_;
    std::map<std::string, Resolved, std::less<>> resolved_;
    legacy::FileError error_ = legacy::FileError::None;
};

// The records of a table in the order of its key that starts with the field (or, when it has none, in the
// order of the field itself), for the "first record whose key is at or after" look-ups of the export.
legacy::TopSpeedIndex indexOn(const SourceTable &table, std::string_view field);

} // namespace qzexport
