// The pseudo-language generator of the build: wraps every text of a program as «text», so that a test can
// tell a text that went through the translation path from one that did not.
//   qz_pseudo_language ts <extracted.ts> <pseudo.ts> <language>   every message of lupdate's file, plus
//                                                                  Qt's standard button texts
//   qz_pseudo_language catalogue <english.txt> <pseudo catalogue>  every text of a string catalogue
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>

namespace
{

QString Wrapped(const QString &text)
{
    return QStringLiteral("\u00AB") + text + QStringLiteral("\u00BB");
}

// The standard button texts Qt shows in message boxes and button boxes, in Qt's own context.
const char *const StandardButtonTexts[] = {
    "OK",     "Save",  "Save All", "Open",  "&Yes",  "Yes to &All", "&No",   "N&o to All",      "Abort",
    "Retry",  "Ignore", "Close",   "Cancel", "Discard", "Help",      "Apply", "Reset", "Restore Defaults"};

int Fail(const QString &message)
{
    std::fprintf(stderr, "qz_pseudo_language: %s\n", qPrintable(message));
    return 1;
}

struct Message {
    QString source;
    QString comment;
    bool numerus = false;
};

// Reads the contexts and messages of a .ts file; an error names the file, line and what was wrong.
bool ReadTs(const QString &fileName, QList<QPair<QString, QList<Message>>> &contexts, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("context")) {
            contexts.append({QString(), {}});
        } else if (xml.name() == QLatin1String("name") && !contexts.isEmpty()) {
            contexts.last().first = xml.readElementText();
        } else if (xml.name() == QLatin1String("message") && !contexts.isEmpty()) {
            Message message;
            message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            contexts.last().second.append(message);
        } else if (xml.name() == QLatin1String("source") && !contexts.isEmpty() &&
                   !contexts.last().second.isEmpty()) {
            contexts.last().second.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("comment") && !contexts.isEmpty() &&
                   !contexts.last().second.isEmpty()) {
            contexts.last().second.last().comment = xml.readElementText();
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("%1:%2: %3").arg(fileName).arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

int WritePseudoTs(const QString &in, const QString &out, const QString &language)
{
    QList<QPair<QString, QList<Message>>> contexts;
    QString error;
    if (!ReadTs(in, contexts, error))
        return Fail(error);
    QList<Message> standard;
    for (const char *text : StandardButtonTexts)
        standard.append({QString::fromLatin1(text), QString(), false});
    contexts.append({QStringLiteral("QPlatformTheme"), standard});

    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("%1: %2").arg(out, file.errorString()));
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    xml.writeStartElement(QStringLiteral("TS"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    xml.writeAttribute(QStringLiteral("language"), language);
    for (const auto &[name, messages] : contexts) {
        xml.writeStartElement(QStringLiteral("context"));
        xml.writeTextElement(QStringLiteral("name"), name);
        for (const Message &message : messages) {
            xml.writeStartElement(QStringLiteral("message"));
            if (message.numerus)
                xml.writeAttribute(QStringLiteral("numerus"), QStringLiteral("yes"));
            xml.writeTextElement(QStringLiteral("source"), message.source);
            if (!message.comment.isEmpty())
                xml.writeTextElement(QStringLiteral("comment"), message.comment);
            if (message.numerus) {
                // German, the pseudo-language's stand-in, has two plural forms.
                xml.writeStartElement(QStringLiteral("translation"));
                for (int form = 0; form < 2; ++form)
                    xml.writeTextElement(QStringLiteral("numerusform"), Wrapped(message.source));
                xml.writeEndElement();
            } else {
                xml.writeTextElement(QStringLiteral("translation"), Wrapped(message.source));
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (!file.commit())
        return Fail(QStringLiteral("%1: %2").arg(out, file.errorString()));
    return 0;
}

// The catalogue's lines are <number><TAB><text> with escapes that the wrapping leaves as they are;
// comments and blank lines are copied.
int WritePseudoCatalogue(const QString &in, const QString &out)
{
    QFile source(in);
    if (!source.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1: %2").arg(in, source.errorString()));
    QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || tab <= 0 || tab + 1 == line.size())
            continue;
        line = line.left(tab + 1) + Wrapped(line.mid(tab + 1));
    }
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("%1: %2").arg(out, file.errorString()));
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        return Fail(QStringLiteral("%1: %2").arg(out, file.errorString()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("ts"))
        return WritePseudoTs(args[2], args[3], args[4]);
    if (args.size() == 4 && args[1] == QLatin1String("catalogue"))
        return WritePseudoCatalogue(args[2], args[3]);
    return Fail(QStringLiteral("usage: qz_pseudo_language ts <in.ts> <out.ts> <language> | catalogue "
                               "<in.txt> <out>"));
}
