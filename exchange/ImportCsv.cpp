// Reading the export library's CSV set.
#include "exchange/ImportCsv.h"

#include "datastore/FieldValue.h"
#include "datastore/helpers/ZyloMath.h"

#include <QCoreApplication>
#include <QFile>

namespace exchange
{
namespace
{

// Turns the text of a CSV file into rows and typed values in three steps: LoadCsvLines cuts the
// text into lines, SplitCsvRow cuts one line into fields, and the readers below them fetch one
// field by position and convert it. The converting readers all go through CsvField, so a row that
// is too short fails the same way for each type. The blank test here leaves out the zero
// character, because SplitCsvRow takes that one as the end of the row.
bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

} // namespace

QStringList SplitCsvRow(const QString &line)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype p = 0;
    const auto skipBlanks = [&] {
        while (p < n && IsBlank(line[p]))
            ++p;
    };
    skipBlanks();
    // Each pass takes at least one character, the comma itself when the field is empty, so the
    // loop ends. The line a,,"b c" gives a, an empty text and b c.
    while (p < n && line[p].unicode() != 0) {
        QString field;
        if (line[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (line[p] == QLatin1Char('"')) {
                    if (p + 1 < n && line[p + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += line[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && line[p].unicode() > ' ' && line[p] != QLatin1Char(','))
                ++p;
            field = line.mid(start, p - start);
        }
        fields << field;
        skipBlanks();
        if (p < n && line[p] == QLatin1Char(',')) {
            ++p;
            skipBlanks();
        }
    }
    return fields;
}

QStringList LoadCsvLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The pairs go first; otherwise the next replacement would turn each CR LF into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// The answer refers into the row, so it is valid only while the row lives unchanged.
const QString &CsvField(const QStringList &row, int index)
{
    if (index < 0 || index >= row.size())
        throw ImportFailure(
            QCoreApplication::translate("ImportCsv", "The line has %1 fields; field %2 is missing.")
                .arg(row.size())
                .arg(index));
    return row[index];
}

int CsvInteger(const QStringList &row, int index)
{
    const QString &text = CsvField(row, index);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Empty text and numbers outside the range of int end here too; the message shows the text
    // untrimmed.
    if (!ok)
        throw ImportFailure(
            QCoreApplication::translate("ImportCsv", "'%1' is not a valid integer value").arg(text));
    return value;
}

double CsvNumber(const QStringList &row, int index, bool point)
{
    return MakeDouble(CsvField(row, index), point);
}

bool CsvBoolean(const QStringList &row, int index)
{
    const QString &text = CsvField(row, index);
    if (std::optional<bool> value = FieldValue::BooleanOfText(text))
        return *value;
    throw ImportFailure(
        QCoreApplication::translate("ImportCsv", "'%1' is not a valid boolean value").arg(text));
}

} // namespace exchange
