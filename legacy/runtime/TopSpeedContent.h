// What the TopSpeed reader keeps of a file after reading it whole: the name records, and per table number
// its definition parts, data records and memo segments. Internal to the reader.
#pragma once

#include "TopSpeedFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace legacy
{

struct TpsTableData {
    // Definition parts by their two stored part-number bytes, in stored order.
    std::vector<std::pair<std::array<uint8_t, 2>, std::vector<uint8_t>>> parts;
    std::vector<TpsRecord> records;
    // (owning record number, memo index) -> segment number -> data
    std::map<std::pair<uint32_t, uint8_t>, std::map<uint16_t, std::vector<uint8_t>>> memos;
};

struct TopSpeedFile::Content {
    TpsHeader header;
    bool encrypted = false;
    TpsOptions options;
    std::vector<std::pair<std::string, uint32_t>> names;
    std::map<uint32_t, TpsTableData> tables;
};

// A bounded little-endian cursor: every read past the end sets ok to false and yields zeros.
class TpsCursor
{
public:
    explicit TpsCursor(std::span<const uint8_t> data) : data_(data) {}
    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }

    uint8_t u8()
    {
        if (!need(1))
            return 0;
        return data_[pos_++];
    }
    uint16_t u16()
    {
        if (!need(2))
            return 0;
        uint16_t v = data_[pos_] | (data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    uint32_t u32()
    {
        if (!need(4))
            return 0;
        uint32_t v = uint32_t(data_[pos_]) | (uint32_t(data_[pos_ + 1]) << 8) |
                     (uint32_t(data_[pos_ + 2]) << 16) | (uint32_t(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    std::span<const uint8_t> take(size_t n)
    {
        if (!need(n))
            return {};
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // A NUL-terminated text; a missing NUL fails.
    std::string zeroTerminated()
    {
        for (size_t i = pos_; i < data_.size(); ++i) {
            if (data_[i] == 0) {
                std::string s(reinterpret_cast<const char *>(data_.data() + pos_), i - pos_);
                pos_ = i + 1;
                return s;
            }
        }
        ok_ = false;
        pos_ = data_.size();
        return {};
    }

private:
    bool need(size_t n)
    {
        if (!ok_ || n > data_.size() - pos_) {
            ok_ = false;
            pos_ = data_.size();
            return false;
        }
        return true;
    }
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

inline uint32_t bigEndian32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline bool sameTextNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

inline std::string_view afterPrefix(std::string_view name)
{
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A stored name matches when it equals the wanted one, or its part after "PRE:" does, without case.
inline bool nameMatches(std::string_view stored, std::string_view wanted)
{
    return sameTextNoCase(stored, wanted) || sameTextNoCase(afterPrefix(stored), wanted);
}

} // namespace legacy
