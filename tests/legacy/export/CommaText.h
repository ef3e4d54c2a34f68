// The logbook program's way of reading the CSV set, for the tests: lines, each split as comma text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace exporttest
{

// A field that starts with a double quote runs to the matching quote (a doubled quote stands for one);
// any other field ends at a comma, a blank or a control character; blanks between fields are skipped.
std::vector<std::string> splitCommaText(const std::string &line);

struct CsvFile {
    bool exists = false;
    bool crlf = true; // every line ended with CR LF
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> rows;
};
CsvFile readCsv(const std::filesystem::path &path);

} // namespace exporttest
