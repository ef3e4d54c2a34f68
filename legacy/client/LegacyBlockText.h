// Texts as the legacy libraries read them from their parameter blocks: fixed-width 8-bit fields in the
// libraries' code page. Nothing is ever written past a field: a text too long for its field is cut so that
// its terminating zero still lies inside, and a file name that does not fit is refused rather than cut
// (a cut path would name another file).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace download
{

// The text in the code page of the legacy libraries (legacy::CodePage::settingName, Windows-1252 unless
// set otherwise); a character outside it becomes "?".
QByteArray LegacyBytes(const QString &text);

// A window or program text followed by its terminating zero, cut to width - 1 bytes.
void PutText(char *field, std::size_t width, const QString &text);
// The personal text, which the library sends to the instrument byte for byte: blanks up to the field's
// end and no zero, since a zero would reach the instrument's display; cut to width - 1 bytes.
void PutPaddedText(char *field, std::size_t width, const QString &text);
// A file name as the file system's bytes, followed by its zero. False, and the field left as it was,
// when the name and its zero do not fit.
bool PutFileName(char *field, std::size_t width, const QString &path);

template <std::size_t N> void PutText(char (&field)[N], const QString &text)
{
    PutText(field, N, text);
}
template <std::size_t N> void PutPaddedText(char (&field)[N], const QString &text)
{
    PutPaddedText(field, N, text);
}
template <std::size_t N> bool PutFileName(char (&field)[N], const QString &path)
{
    return PutFileName(field, N, path);
}

} // namespace download
