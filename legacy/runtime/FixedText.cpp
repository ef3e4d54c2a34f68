// Fixed-width text fields: reading bounded by the width, writing cut to fit.
#include "FixedText.h"

namespace legacy
{

std::string blockText(const char *field, std::size_t width, TextEnd end)
{
    std::size_t length = 0;
    if (end == TextEnd::NulOrTrailingBlanks) {
        while (length < width && field[length] != '\0')
            ++length;
    } else {
        length = width;
    }
    while (length > 0 && field[length - 1] == ' ')
        --length;
    return std::string(field, length);
}

void putBlockText(char *field, std::size_t width, std::string_view text)
{
    const std::size_t length = text.size() < width ? text.size() : width;
    std::memcpy(field, text.data(), length);
    std::memset(field + length, ' ', width - length);
}

} // namespace legacy
