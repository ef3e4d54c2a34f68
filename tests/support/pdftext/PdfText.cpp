// The poppler tools run as child processes; their output parsed for the tests.
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace pdftext
{

namespace
{
// Any failure comes back as an empty string: a tool that is not installed, one still running after
// 60 seconds, or a non-zero exit code. The callers build on this, since no pattern matches empty
// text and empty XML holds no words.
QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

int PageCount(const QString &pdf)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Both outputs stay untouched when false is returned. With no page range given, pdfinfo reports
// the first page.
bool PageSize(const QString &pdf, double &width, double &height)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    if (!m.hasMatch())
        return false;
    width = m.captured(1).toDouble();
    height = m.captured(2).toDouble();
    return true;
}

QString LayoutText(const QString &pdf, int page)
{
    QStringList arguments{QStringLiteral("-layout")};
    // Page 3 becomes "-f 3 -l 3"; zero or a negative number adds no range, so the whole document
    // is read.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // The dash as output name sends the text to standard output, where Run collects it.
    arguments << pdf << QStringLiteral("-");
    return Run(QStringLiteral("pdftotext"), arguments);
}

QStringList Lines(const QString &pdf, int page)
{
    QStringList lines;
    for (const QString &line : LayoutText(pdf, page).split(QLatin1Char('\n'))) {
        QString text = line;
        // pdftotext ends a page with a form feed, which would otherwise stick to the front of the
        // next page's first line.
        text.remove(QLatin1Char('\f'));
        // Trimming serves only this test; the stored line keeps its leading spaces, which carry
        // the column layout.
        if (!text.trimmed().isEmpty())
            lines << text;
    }
    return lines;
}

std::vector<Word> Words(const QString &pdf)
{
    std::vector<Word> words;
    QXmlStreamReader xml(
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            // Words carry no page number of their own, so counting the page elements supplies it,
            // starting at 1.
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            Word w{page,
                   {},
                   a.value(QLatin1String("xMin")).toDouble(),
                   a.value(QLatin1String("yMin")).toDouble(),
                   a.value(QLatin1String("xMax")).toDouble(),
                   a.value(QLatin1String("yMax")).toDouble()};
            // This moves the reader on to the word's end tag, so the attributes have to be taken
            // before it.
            w.text = xml.readElementText();
            words.push_back(w);
        }
    }
    return words;
}

// The match is exact and case-sensitive. The result points into the caller's vector, so it holds
// only while that vector lives unchanged.
const Word *Find(const std::vector<Word> &words, const QString &text, int page)
{
    for (const Word &w : words)
        if (w.text == text && (page <= 0 || w.page == page))
            return &w;
    return nullptr;
}

bool SavePagePng(const QString &pdf, int page, const QString &png, int dpi)
{
    QString prefix = png;
    // pdftoppm appends ".png" itself: "out/a.png" is passed as "out/a" and written as "out/a.png".
    // The -singlefile option keeps a page number out of the name.
    if (prefix.endsWith(QLatin1String(".png")))
        prefix.chop(4);
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                   QString::number(page), QStringLiteral("-l"), QString::number(page),
                   QStringLiteral("-singlefile"), pdf, prefix});
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

} // namespace pdftext
