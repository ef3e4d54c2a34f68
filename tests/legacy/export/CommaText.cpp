// Comma-text splitting as the logbook program's import does it.
#include "CommaText.h"

#include <fstream>
#include <sstream>

namespace exporttest
{

// An empty or blank line gives no fields. Two commas in a row give an empty field, so "a,,b" has
// three, but a comma at the end adds none, so "a," has one.
std::vector<std::string> splitCommaText(const std::string &line)
{
    std::vector<std::string> fields;
    size_t p = 0;
    const size_t n = line.size();
    // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from comparing as negative and
    // counting as blanks.
    auto blank = [&](size_t i) { return i < n && static_cast<unsigned char>(line[i]) <= ' '; };
    while (blank(p))
        ++p;
    while (p < n) {
        std::string field;
        if (line[p] == '"') {
            ++p;
            while (p < n) {
                if (line[p] == '"') {
                    // Inside quotes "" stands for one quote, so "a""b" is read as a"b.
                    if (p + 1 < n && line[p + 1] == '"') {
                        field.push_back('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field.push_back(line[p++]);
            }
        } else {
            while (p < n && !blank(p) && line[p] != ',')
                field.push_back(line[p++]);
        }
        fields.push_back(field);
        while (blank(p))
            ++p;
        // One comma at most is taken here; blanks alone also part two fields.
        if (p < n && line[p] == ',') {
            ++p;
            while (blank(p))
                ++p;
        }
    }
    return fields;
}

CsvFile readCsv(const std::filesystem::path &path)
{
    CsvFile file;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return file;
    file.exists = true;
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // A last line without a line end normally clears crlf too, having no CR to remove.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        else
            file.crlf = false;
        file.lines.push_back(line);
        file.rows.push_back(splitCommaText(line));
        start = end + 1;
    }
    return file;
}

} // namespace exporttest
