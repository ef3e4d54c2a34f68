// String catalogues and the FixString lookup.
#include "datastore/helpers/FixString.h"

#include <QFile>
#include <algorithm>

namespace
{

// Holds the loaded language; null means that none is set. It hands out the pointer itself by
// reference, so that SetLanguageCatalogue can replace it.
std::shared_ptr<const TStringCatalogue> &Language()
{
    static std::shared_ptr<const TStringCatalogue> language;
    return language;
}

// Sets bad on an unknown escape but does not clear it, so the caller must start it at false. The
// backslash of such an escape, or one at the end of the text, is kept as it stands.
QString Unescape(const QString &text, bool &bad)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        QChar n = i + 1 < text.size() ? text[i + 1] : QChar();
        if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else {
            bad = true;
            out += c;
            continue;
        }
        // Skips the escaped character as well; otherwise the second of two backslashes would start
        // an escape of its own.
        ++i;
    }
    return out;
}

// A resource that cannot be opened gives an empty catalogue, in which every lookup finds nothing.
TStringCatalogue CompiledIn(const QString &resource)
{
    auto loaded = TStringCatalogue::Load(resource);
    return loaded ? *loaded : TStringCatalogue();
}

} // namespace

// Reads one "number, tab, text" entry per line. A faulty line is reported and does not stop the
// rest; problems may be null.
TStringCatalogue TStringCatalogue::Parse(const QByteArray &utf8, QStringList *problems)
{
    TStringCatalogue catalogue;
    const QStringList lines = QString::fromUtf8(utf8).split(QLatin1Char('\n'));
    auto complain = [problems](int line, const QString &what) {
        if (problems != nullptr)
            *problems << QStringLiteral("line %1: %2").arg(line).arg(what);
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        int tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // A missing tab, or one in the first column, leaves ok false, so the line is reported and
        // skipped. Later tabs belong to the text.
        int id = tab > 0 ? line.left(tab).trimmed().toInt(&ok) : 0;
        if (!ok) {
            complain(i + 1, QStringLiteral("no number and tab at the start"));
            continue;
        }
        bool bad = false;
        QString text = Unescape(line.mid(tab + 1), bad);
        // Only reported: the text is still stored, with the backslash in it.
        if (bad)
            complain(i + 1, QStringLiteral("a backslash that is not \\n, \\t or \\\\"));
        if (catalogue.m_texts.contains(id))
            complain(i + 1, QStringLiteral("number %1 given twice; the first text is kept").arg(id));
        else
            catalogue.m_texts.insert(id, text);
    }
    return catalogue;
}

// No value only when the file cannot be opened; faulty lines still give a catalogue, so a caller
// who cares must look at problems.
std::optional<TStringCatalogue> TStringCatalogue::Load(const QString &fileName, QStringList *problems)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problems != nullptr)
            *problems << QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    return Parse(file.readAll(), problems);
}

std::optional<QString> TStringCatalogue::Text(int id) const
{
    auto it = m_texts.find(id);
    if (it == m_texts.end())
        return std::nullopt;
    return *it;
}

QList<int> TStringCatalogue::Numbers() const
{
    QList<int> numbers = m_texts.keys();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

const TStringCatalogue &EnglishCatalogue()
{
    static const TStringCatalogue english = CompiledIn(QStringLiteral(":/texts/english.txt"));
    return english;
}

const TStringCatalogue &SimulatorEnglishCatalogue()
{
    static const TStringCatalogue english = CompiledIn(QStringLiteral(":/texts/sondrel.txt"));
    return english;
}

// A set language is used alone: a number it lacks is not looked up in the English texts. The
// reference may dangle once SetLanguageCatalogue replaces the catalogue, so it should not be kept.
const TStringCatalogue &CurrentCatalogue()
{
    const auto &language = Language();
    return language ? *language : EnglishCatalogue();
}

// Passing null returns the program to the English texts.
void SetLanguageCatalogue(std::shared_ptr<const TStringCatalogue> catalogue)
{
    Language() = std::move(catalogue);
}

bool LoadLanguageCatalogue(const QString &fileName, QStringList *problems)
{
    // Loaded in full before the switch, so a file that cannot be opened leaves the current
    // language in place.
    auto loaded = TStringCatalogue::Load(fileName, problems);
    if (!loaded)
        return false;
    SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(std::move(*loaded)));
    return true;
}

QString FixStringArgs(int id, const std::vector<FormatArg> &args)
{
    // Text hands back its own QString, so the formatting does not depend on the catalogue staying
    // set. An unknown number gives an empty text.
    std::optional<QString> text = CurrentCatalogue().Text(id);
    if (!text)
        return QString();
    return FormatChecked(*text, args, 2047);
}
