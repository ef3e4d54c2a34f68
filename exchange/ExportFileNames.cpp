// The export dialog's file-name rules.
#include "exchange/ExportFileNames.h"

#include <QDir>
#include <QSet>

namespace exchange
{

// Takes an export path apart and builds one path per log that is unique within a run.
// PerLogFilePaths cleans each title with MakeFileNamePart and joins the parts without adding a
// separator, so it needs the folder as SplitFileName gives it, with its trailing separator, and
// the extension without a dot.
bool HasThreeCharacterExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && fileName.size() - dot - 1 == 3;
}

void SplitFileName(const QString &path, QString &folder, QString &baseName, QString &extension)
{
    const qsizetype separator = path.lastIndexOf(QDir::separator());
    folder = separator >= 0 ? path.left(separator + 1) : QString();
    // Without a separator the index is -1, so this takes the whole path.
    const QString rest = path.mid(separator + 1);
    // Searched in the name alone, so a dot in a folder name does not count. The name "log.xml2"
    // gives "log" and "xml".
    const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        baseName = rest;
        return;
    }
    extension = rest.mid(dot + 1, 3);
    baseName = rest.left(dot);
}

QString MakeFileNamePart(const QString &title)
{
    // Trimmed of blanks and control characters, as the class library's Trim does.
    qsizetype first = 0;
    qsizetype last = title.size();
    while (first < last && title[first].unicode() <= 32)
        ++first;
    while (last > first && title[last - 1].unicode() <= 32)
        --last;
    QString part = title.mid(first, last - first);
    for (QChar &c : part) {
        const char16_t code = c.unicode();
        // "Dive: Reef/2" becomes "Dive- Reef 2". Letters beyond "z", accented ones included, turn
        // into blanks too.
        if (code == ':')
            c = QLatin1Char('-');
        else if (!(code == '.' || (code >= '0' && code <= '9') || (code >= 59 && code <= 91) ||
                   (code >= 93 && code <= 122)))
            c = QLatin1Char(' ');
    }
    return part;
}

QStringList PerLogFilePaths(const QString &folder, const QString &baseName, const QString &extension,
                            const QStringList &titles)
{
    QStringList paths;
    QSet<QString> given;
    for (const QString &title : titles) {
        const QString part = MakeFileNamePart(title);
        auto pathFor = [&](const QString &p) {
            return folder + baseName + QLatin1Char('(') + p + QStringLiteral(").") + extension;
        };
        // Three logs titled "Reef" get "(Reef)", "(Reef_2)" and "(Reef_3)".
        QString path = pathFor(part);
        // File systems here compare names with case; the same text is the same file.
        for (int n = 2; given.contains(path); ++n)
            path = pathFor(part + QLatin1Char('_') + QString::number(n));
        given.insert(path);
        paths << path;
    }
    return paths;
}

} // namespace exchange
