// Reading back a PDF that a test wrote, through poppler's command-line tools.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace pdftext
{

// The number of pages pdfinfo reports; -1 when it cannot read the file.
int PageCount(const QString &pdf);
// The page size in points from pdfinfo ("595.276 x 841.89 pts (A4)" gives 595.276 and 841.89).
bool PageSize(const QString &pdf, double &width, double &height);
// pdftotext -layout of one page (1-based) or, with page 0, of all pages (pages end with a form feed).
QString LayoutText(const QString &pdf, int page = 0);
// The non-empty lines of LayoutText.
QStringList Lines(const QString &pdf, int page = 0);

// One word with its box in points from the page's top left corner.
struct Word {
    int page;
    QString text;
    double xMin, yMin, xMax, yMax;
};
std::vector<Word> Words(const QString &pdf);
// The first word with that text (on the page when page > 0); null when none.
const Word *Find(const std::vector<Word> &words, const QString &text, int page = 0);

// One page (1-based) as a PNG picture at the resolution (pdftoppm); false when it could not be made.
bool SavePagePng(const QString &pdf, int page, const QString &png, int dpi = 60);

// Report pixels (96 to the inch) to points and back.
inline double PixelsToPoints(double pixels)
{
    return pixels * 72.0 / 96.0;
}

} // namespace pdftext
