// The text of the simulator's small XML files ("config.xml" and the simulation files): written in the
// Windows code page the older program wrote, with a character the code page cannot hold kept as a
// character reference, and read back from that code page or from UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

namespace sondrel
{

// The value with the characters that XML reserves written as references: & < > ' and ", and tab,
// line feed and carriage return, which a reader would turn into blanks inside an attribute.
QString XmlEscaped(const QString &value);
// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodedXmlText(const QByteArray &bytes);
// Windows-1252, a character outside it as "&#<code point>;".
QByteArray EncodedXmlText(const QString &text);

} // namespace sondrel
