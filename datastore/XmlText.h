// XML documents as the logbook's messages carry them: written in ISO-8859-15 with character references
// for what it cannot hold, read back from whatever encoding their declaration names. The dive-log message
// and the community requests and replies rely on both directions agreeing.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <pugixml.hpp>

namespace XmlText
{

// The encoding the logbook writes and declares.
inline constexpr const char *kDocumentEncoding = "ISO-8859-15";

// The document's text in ISO-8859-15 (its declaration should name that encoding): a character that the
// encoding cannot hold becomes a character reference, and so does a carriage return inside a text, so
// that line breaks survive the line-end normalisation of readers. Empty when the text cannot be encoded.
// sizeHint, when given, is the expected size of the text in bytes.
QByteArray SaveIso885915(const pugi::xml_document &doc, const char *indent = "\t", qsizetype sizeHint = 0);

// The encoding named in the XML declaration, upper-cased; empty when there is none.
QByteArray DeclaredEncoding(const QByteArray &bytes);
// The bytes as UTF-8, converted from the encoding a byte-order mark shows (UTF-8, UTF-16LE or UTF-16BE,
// the mark left out), else from the one their declaration names (UTF-8 when it names none). No value,
// with *error telling why, when the bytes are not in that encoding or the declaration contradicts the mark.
std::optional<QByteArray> ToUtf8(const QByteArray &bytes, QString *error = nullptr);
// The offset of the first character reference (&#...; or &#x...;) in the text that names no character
// XML allows (a surrogate, a control character other than tab, line feed and carriage return, U+FFFE,
// U+FFFF, or beyond U+10FFFF); no value when every reference is allowed.
std::optional<qsizetype> InvalidCharacterReference(const QByteArray &text);
// The offset of the first character in UTF-8 text that XML does not allow as it stands (a control
// character other than tab, line feed and carriage return, U+FFFE, U+FFFF); no value when there is none.
// The parser would take such a character, and the writer would then give it back as a reference that no
// reader takes, so a message read with one could not be written out and read again.
std::optional<qsizetype> InvalidRawCharacter(const QByteArray &utf8);

} // namespace XmlText
