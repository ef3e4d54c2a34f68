// The fuzzer's bytes read front to back: settings first, then whatever the target feeds its reader. A
// read past the end gives zeros, so every input, however short, runs to the end of its target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qzfuzz
{

class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data, size) {}

    bool empty() const { return m_at >= m_data.size(); }
    std::size_t remaining() const { return m_data.size() - m_at; }

    std::uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
    // Most significant byte first.
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() << 8 | byte()); }
    std::uint32_t triple() { return std::uint32_t(byte()) << 16 | std::uint32_t(word()); }

    // At most n bytes, fewer where the input ends.
    std::span<const std::uint8_t> take(std::size_t n)
    {
        n = std::min(n, remaining());
        const auto piece = m_data.subspan(m_at, n);
        m_at += n;
        return piece;
    }
    std::span<const std::uint8_t> rest() { return take(remaining()); }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_at = 0;
};

// Builds inputs in the same layout, for the seed corpora.
class FuzzOutput
{
public:
    void byte(std::uint8_t value) { m_bytes.push_back(value); }
    void word(std::uint16_t value)
    {
        byte(static_cast<std::uint8_t>(value >> 8));
        byte(static_cast<std::uint8_t>(value));
    }
    void triple(std::uint32_t value)
    {
        byte(static_cast<std::uint8_t>(value >> 16));
        word(static_cast<std::uint16_t>(value));
    }
    void bytes(std::span<const std::uint8_t> values)
    {
        m_bytes.insert(m_bytes.end(), values.begin(), values.end());
    }

    const std::vector<std::uint8_t> &data() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace qzfuzz
