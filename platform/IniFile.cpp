// INI file reading and writing; the file is re-read whenever it changed on disk since the last look.
#include "platform/IniFile.h"

#include "platform/RegionalSettings.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>

// Keeps the file as a list of lines, each with its raw text and the section or key parsed from it.
// The constructor reads nothing; the public reads and writes start with Reload, which parses again
// only when the file's stamp has changed. Lookups then go through FindSection and FindKey, whose
// indexes hold only until the lines next change. Writes edit the lines and Save the whole file,
// putting the old lines back when that fails.
TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName) {}

// A failed stat leaves the default size of -1, which no existing file has, so it marks a missing
// file.
TIniFile::Stamp TIniFile::StampOf(const QString &fileName)
{
    Stamp stamp;
    struct stat st {
    };
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return stamp;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

void TIniFile::Reload() const
{
    // Taken before the file is read: a change made during the reading gives a different stamp next
    // time and so another parse.
    Stamp now = StampOf(m_fileName);
    if (now.size < 0) {
        // A deleted file counts as empty, so reads then give their defaults.
        m_lines.clear();
        m_loaded = now;
        return;
    }
    if (now == m_loaded)
        return;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    m_loaded = now;
    // Files written by the original program are in the Windows code page; ours are UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_lines.clear();
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        QString row = rows[i];
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        // The text after the final line break is no line. Without this, Save, which ends every
        // line with a break, would add a blank line on each round of reading and writing.
        if (i == rows.size() - 1 && row.isEmpty())
            break;
        Line line;
        line.text = row;
        QString t = row.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            line.isSection = true;
            // For "[Main]" the bracket is at 5, so 4 characters are taken from position 1.
            // Anything after the bracket stays only in the line's text.
            line.section = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (!t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))) {
            // The first "=" splits the entry: "a=b=c" has key "a" and value "b=c".
            int eq = t.indexOf(QLatin1Char('='));
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
        }
        m_lines.push_back(line);
    }
}

bool TIniFile::Save() const
{
    QString text;
    for (const Line &line : m_lines) {
        text += line.text;
        text += QStringLiteral("\r\n");
    }
    // The new content goes to a temporary file that commit renames over the old one, so a failure
    // before that leaves the old file whole.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    if (!file.commit())
        return false;
    // The lines in memory are what was just written, so the new stamp spares the next Reload a
    // parse.
    m_loaded = StampOf(m_fileName);
    return true;
}

// For the lines [A], x=1, [B], y=2, "a" gives header 0 and end 2, and "B" gives 2 and 4. A missing
// section gives -1 and 4. Of two sections with one name, only the first is found.
void TIniFile::FindSection(const QString &section, int &header, int &end) const
{
    header = -1;
    end = static_cast<int>(m_lines.size());
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        if (!m_lines[i].isSection)
            continue;
        if (header >= 0) {
            end = i;
            return;
        }
        if (m_lines[i].section.compare(section, Qt::CaseInsensitive) == 0)
            header = i;
    }
}

int TIniFile::FindKey(int header, int end, const QString &ident) const
{
    if (header < 0)
        return -1;
    for (int i = header + 1; i < end; ++i)
        if (!m_lines[i].key.isEmpty() && m_lines[i].key.compare(ident, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    Reload();
    int header, end;
    FindSection(section, header, end);
    int k = FindKey(header, end, ident);
    return k < 0 ? defaultValue : m_lines[k].value;
}

// "$1F" gives 31. Missing, empty, malformed and overflowing values all give the default.
int TIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    QString text = ReadString(section, ident, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    int value = 0;
    // The class library also reads hexadecimal written as $1F or 0x1F.
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    // Any number but 0 is true; a word such as "True" is no number and gives the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &ident, double defaultValue) const
{
    QString text = ReadString(section, ident, QString());
    double value = 0;
    return platform::TryStrToFloat(text, value) ? value : defaultValue;
}

bool TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    Reload();
    // Kept for a failed Save: the file's stamp is then unchanged, so Reload would not replace the
    // edited lines with those on disk.
    std::vector<Line> before = m_lines;
    int header, end;
    FindSection(section, header, end);
    if (header < 0) {
        Line head;
        head.isSection = true;
        head.section = section;
        head.text = QLatin1Char('[') + section + QLatin1Char(']');
        m_lines.push_back(head);
        header = static_cast<int>(m_lines.size()) - 1;
        end = header + 1;
    }
    int k = FindKey(header, end, ident);
    if (k >= 0) {
        m_lines[k].value = value;
        // The key keeps the file's spelling, but spaces around "=" are lost.
        m_lines[k].text = m_lines[k].key + QLatin1Char('=') + value;
    } else {
        // After the section's last entry, before blank lines that separate it from the next section.
        int at = end;
        // For [A], x=1, blank, [B], end is 3 and the entry goes in at 2, before the blank line.
        // The bound keeps it below its own header when the section is empty.
        while (at > header + 1 && m_lines[at - 1].text.trimmed().isEmpty())
            --at;
        Line entry;
        entry.key = ident;
        entry.value = value;
        entry.text = ident + QLatin1Char('=') + value;
        m_lines.insert(m_lines.begin() + at, entry);
    }
    if (Save())
        return true;
    m_lines = before;
    return false;
}

bool TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    return WriteString(section, ident, QString::number(value));
}

bool TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    return WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    return WriteString(section, ident, platform::FloatToStr(value));
}

bool TIniFile::SectionExists(const QString &section) const
{
    Reload();
    int header, end;
    FindSection(section, header, end);
    return header >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    Reload();
    int header, end;
    FindSection(section, header, end);
    return FindKey(header, end, ident) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    Reload();
    QStringList result;
    for (const Line &line : m_lines)
        if (line.isSection)
            result << line.section;
    return result;
}

QStringList TIniFile::SectionEntries(const QString &section, bool withValues) const
{
    Reload();
    int header, end;
    FindSection(section, header, end);
    QStringList result;
    // A missing section starts at end, so the loop does not run and the list is empty.
    for (int i = header < 0 ? end : header + 1; i < end; ++i)
        if (!m_lines[i].key.isEmpty())
            result << (withValues ? m_lines[i].key + QLatin1Char('=') + m_lines[i].value : m_lines[i].key);
    return result;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    return SectionEntries(section, false);
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    return SectionEntries(section, true);
}

bool TIniFile::EraseSection(const QString &section)
{
    Reload();
    std::vector<Line> before = m_lines;
    int header, end;
    FindSection(section, header, end);
    // Nothing to erase counts as success, and the file is not written.
    if (header < 0)
        return true;
    // Comments and blank lines up to the next header go with the section.
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + end);
    if (Save())
        return true;
    m_lines = before;
    return false;
}

bool TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    Reload();
    std::vector<Line> before = m_lines;
    int header, end;
    FindSection(section, header, end);
    int k = FindKey(header, end, ident);
    if (k < 0)
        return true;
    m_lines.erase(m_lines.begin() + k);
    if (Save())
        return true;
    m_lines = before;
    return false;
}
