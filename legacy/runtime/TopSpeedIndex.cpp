// Key order of a TopSpeed table, sorted in memory on the key's fields, and the "at or after" look-up.
#include "TopSpeedContent.h"

namespace legacy
{
namespace
{

std::string trimmedRight(std::string s)
{
    // A string of blanks gives npos and becomes empty. Tabs and NULs are kept.
    size_t end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

int comparePart(const TopSpeedIndex::Part &a, const TopSpeedIndex::Part &b)
{
    // Different kinds have a fixed order, Decimal before text, so a search value of the wrong kind
    // still compares consistently.
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1;
    if (const auto *x = std::get_if<Decimal>(&a)) {
        auto order = *x <=> std::get<Decimal>(b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // std::string compares bytes as unsigned, so characters from 0x80 up sort after ASCII whatever
    // the code page.
    int c = std::get<std::string>(a).compare(std::get<std::string>(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

TopSpeedIndex::TopSpeedIndex(const TopSpeedTable &table, const TpsKey &key)
{
    // The components point into the table's own field list, so the table must outlive the index
    // and keep its fields unchanged.
    for (const auto &c : key.components)
        components_.push_back({&table.fields()[c.field], c.descending(), key.noCase()});
    build(table);
}

TopSpeedIndex::TopSpeedIndex(const TopSpeedTable &table, std::vector<const TpsField *> fields)
{
    for (const TpsField *f : fields)
        components_.push_back({f, false, false});
    build(table);
}

void TopSpeedIndex::build(const TopSpeedTable &table)
{
    for (const TpsRecord &record : table.records()) {
        Entry entry{&record, {}};
        for (const Component &c : components_) {
            if (isNumeric(c.field->type)) {
                // A damaged DECIMAL sorts as a default Decimal; its record stays in the index.
                entry.parts.emplace_back(table.number(record, *c.field).value_or(Decimal()));
                continue;
            }
            // Groups and unknown types have no text form, so their raw bytes serve as the key.
            std::string text = isText(c.field->type) ? table.text(record, *c.field) : [&] {
                auto b = table.bytes(record, *c.field);
                return std::string(b.begin(), b.end());
            }();
            // lowerBound prepares its values in the same way. Change both together, or the binary
            // search no longer matches the sort order.
            text = trimmedRight(std::move(text));
            if (c.noCase)
                for (char &ch : text)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            entry.parts.emplace_back(std::move(text));
        }
        entries_.push_back(std::move(entry));
    }
    // Records are in record-number order already; a stable sort keeps that order among equal keys.
    std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry &a, const Entry &b) {
        return compare(a.parts, b.parts, components_.size()) < 0;
    });
}

int TopSpeedIndex::compare(const std::vector<Part> &a, const std::vector<Part> &b, size_t count) const
{
    // Stops at the shorter list, so parts that are absent count as equal. This makes the prefix
    // search work.
    for (size_t i = 0; i < count && i < a.size() && i < b.size(); ++i) {
        int c = comparePart(a[i], b[i]);
        if (c != 0)
            return components_[i].descending ? -c : c;
    }
    return 0;
}

// "After" means later in key order: with a descending key over 9, 7, 5, a search for 8 gives
// position 1, the record with 7. An empty list of values gives position 0.
size_t TopSpeedIndex::lowerBound(const std::vector<Part> &values) const
{
    std::vector<Part> wanted = values;
    for (size_t i = 0; i < wanted.size() && i < components_.size(); ++i) {
        if (auto *s = std::get_if<std::string>(&wanted[i])) {
            *s = trimmedRight(std::move(*s));
            if (components_[i].noCase)
                for (char &ch : *s)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
    }
    // Values beyond the key's components are ignored.
    size_t count = std::min(wanted.size(), components_.size());
    auto it = std::lower_bound(entries_.begin(), entries_.end(), wanted,
                               [&](const Entry &e, const auto &v) { return compare(e.parts, v, count) < 0; });
    return static_cast<size_t>(it - entries_.begin());
}

} // namespace legacy
