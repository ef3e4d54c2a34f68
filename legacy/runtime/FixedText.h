// Fixed-width text fields of the parameter blocks and the run time's records: 8-bit text padded with
// blanks. Reading never runs past the field; writing cuts the text to fit, so a field always ends within
// its width, whatever the length of what is put into it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace legacy
{

// How a field's text ends when it is read: at its last non-blank byte only (a personal text that is sent
// byte for byte), or also at a first NUL (file names, window texts).
enum class TextEnd { TrailingBlanks, NulOrTrailingBlanks };

// The field's text without its trailing blanks; never reads beyond `width` bytes.
std::string blockText(const char *field, std::size_t width, TextEnd end = TextEnd::NulOrTrailingBlanks);

template <std::size_t N>
std::string blockText(const char (&field)[N], TextEnd end = TextEnd::NulOrTrailingBlanks)
{
    return blockText(field, N, end);
}

// Fills the field with `text` cut to `width` bytes and pads the rest with blanks (no terminator: the
// field's width ends it).
void putBlockText(char *field, std::size_t width, std::string_view text);

template <std::size_t N> void putBlockText(char (&field)[N], std::string_view text)
{
    putBlockText(field, N, text);
}

// A text of at most N bytes, as the run time's STRING(N) fields hold it: anything longer is cut to fit.
template <std::size_t N> class FixedText
{
public:
    FixedText() = default;
    FixedText(std::string_view text) { assign(text); }
    FixedText &operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }

    static constexpr std::size_t width() { return N; }
    const std::string &str() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    operator std::string_view() const { return m_text; }

private:
    void assign(std::string_view text) { m_text.assign(text.substr(0, N)); }

    std::string m_text;
};

} // namespace legacy
