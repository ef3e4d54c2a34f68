// The dump's lines and the comma-text split of one line.
#include "DeviceDump.h"

#include "CodePage.h"

#include <QFile>

namespace download
{

QStringList SplitCommaText(const QString &line)
{
    QStringList fields;
    const qsizetype n = line.size();
    // Tests the bound first, so it can be called at the end of the line. NUL is not blank, so
    // skipping blanks stops in front of it.
    const auto blank = [&](qsizetype i) { return i < n && line[i] != QChar(0) && line[i] <= QChar(' '); };
    qsizetype i = 0;
    while (blank(i))
        ++i;
    // Each round adds one field, then skips the blanks and at most one comma after it: a,,b gives
    // a, an empty field and b.
    while (i < n) {
        QString field;
        if (line[i] == QChar('"')) {
            ++i;
            // Without a closing quote the field takes the rest of the line.
            while (i < n) {
                if (line[i] == QChar('"')) {
                    if (i + 1 < n && line[i + 1] == QChar('"')) {
                        field += QChar('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            // Starting on a comma, this takes nothing and yields the empty field. A quote inside
            // an unquoted field is an ordinary character.
            const qsizetype start = i;
            while (i < n && line[i] > QChar(' ') && line[i] != QChar(','))
                ++i;
            field = line.mid(start, i - start);
        }
        fields << field;
        while (blank(i))
            ++i;
        if (i < n && line[i] == QChar(',')) {
            // After a comma at the end of the line i reaches n, the outer loop ends and no empty
            // field is added.
            ++i;
            while (blank(i))
                ++i;
        } else if (i < n && line[i] <= QChar(' ')) {
            // A NUL or another control character that the loop above does not skip ends the line.
            break;
        }
    }
    return fields;
}

QStringList ReadDumpLines(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    legacy::CodePage codePage(legacy::CodePage::settingName());
    const std::string utf8 = codePage.toUtf8(std::string_view(bytes.constData(), bytes.size()));
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // The file is opened without text translation, so the CR LF pairs are still there and are
    // reduced here before the split.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QChar('\n'));
    // The last line's CR LF leaves an empty piece behind it.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace download
