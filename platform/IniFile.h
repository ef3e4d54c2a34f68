// INI files with the class library's semantics: sections and keys compared without regard to case, values
// kept raw (no escaping, no lists), booleans written as 1 and 0, a value that does not read as the asked
// type gives the caller's default. Every write goes to the file at once (two objects on one file, or QZ
// and Sondrel on the logbook's file, see each other's changes); the file is replaced atomically. Like every
// platform service an INI object belongs to the main thread.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    QString FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;
    // The regional decimal separator, as the class library reads floats from INI files.
    double ReadFloat(const QString &section, const QString &ident, double defaultValue) const;

    // False when the file could not be written; the value is then not stored.
    bool WriteString(const QString &section, const QString &ident, const QString &value);
    bool WriteInteger(const QString &section, const QString &ident, int value);
    bool WriteBool(const QString &section, const QString &ident, bool value);
    bool WriteFloat(const QString &section, const QString &ident, double value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;       // the keys
    QStringList ReadSectionValues(const QString &section) const; // "key=value" lines
    bool EraseSection(const QString &section);
    bool DeleteKey(const QString &section, const QString &ident);

private:
    struct Line {
        QString text; // the line as in the file, kept for comments and untouched entries
        QString key;  // empty for section headers, comments and blank lines
        QString value;
        bool isSection = false;
        QString section; // the section name for headers
    };

    void Reload() const;
    bool Save() const;
    // Index range [begin, end) of the section's lines after its header; begin = -1 when missing.
    void FindSection(const QString &section, int &header, int &end) const;
    int FindKey(int header, int end, const QString &ident) const;
    // The keys of the section's entries in file order, or with withValues their "key=value" lines.
    QStringList SectionEntries(const QString &section, bool withValues) const;

    QString m_fileName;
    mutable std::vector<Line> m_lines;
    // Identity of the file as last read (inode, size, modification time in ns); a replaced or changed
    // file differs in at least one of them.
    struct Stamp {
        quint64 inode = 0;
        qint64 size = -1;
        qint64 mtimeNs = 0;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp StampOf(const QString &fileName);
    mutable Stamp m_loaded;
};
