// The CSV set that the previous logbook version's export library writes (one record per line, fields
// separated by commas, texts in double quotes), read line by line and split as the class library's comma
// lists split: every reader of the set takes its fields by position from these rows.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace exchange
{

// A row or a value that a reader cannot take, or a store that failed; the text says which.
class ImportFailure : public std::runtime_error
{
public:
    explicit ImportFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString Text() const { return QString::fromStdString(what()); }
};

// The fields of one line: a field that starts with a double quote runs to the matching quote (a doubled
// quote inside stands for one; an unclosed quote runs to the end of the line); any other field ends at a
// comma, a blank or a control character; blanks and control characters between fields are skipped; an
// empty field between two commas is an empty text, a comma at the end of the line adds none.
QStringList SplitCsvRow(const QString &line);

// The lines of a file of the set (UTF-8, as the export library writes it), without their line ends; a
// missing or unreadable file gives no lines. A last line without a line end counts; the empty text
// after a final line end does not.
QStringList LoadCsvLines(const QString &path);

// Fields of a split row by position (0-based); ImportFailure for a row without that field or a value
// that does not convert.
const QString &CsvField(const QStringList &row, int index);
// A strict whole number (blanks around it aside); anything else is a failure.
int CsvInteger(const QStringList &row, int index);
// A number read by MakeDouble, with its decimal-point conversion when point is set; a text without a
// number is 0.
double CsvNumber(const QStringList &row, int index, bool point = true);
// A boolean text: "0" or another number, "True" or "False" in any letter case; anything else is a
// failure.
bool CsvBoolean(const QStringList &row, int index);

} // namespace exchange
