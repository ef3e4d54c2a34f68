// The community's XML: the request envelope every message shares, the reply read back from the answer
// text, and the class library's conversions of reply texts to whole numbers and booleans.
//
// A request is the root "VARVIK" with "HEADER" (MSGNAME, USERNAME, PASSWORD, MSGPACKING "1") and, for a
// message with its own elements, "MSG"; it is declared and written in ISO-8859-15, a character outside it
// as a character reference. The service relies on the element order.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <pugixml.hpp>

namespace community
{

// Fills the MSG element of a request; a message without one passes no filler.
using MessageFiller = std::function<void(pugi::xml_node msg)>;

QByteArray BuildRequest(const QString &messageName, const QString &userName, const QString &password,
                        const MessageFiller &fillMsg = {});
// A child element holding the text.
void AppendText(pugi::xml_node parent, const char *tag, const QString &text);
inline void AppendInteger(pugi::xml_node parent, const char *tag, long long value)
{
    AppendText(parent, tag, QString::number(value));
}

// The answer text as a document; false (and an empty document) for text that is not XML.
bool ParseAnswer(const QString &answer, pugi::xml_document &doc);
// The text of an element, empty for a missing one.
QString TextOf(const pugi::xml_node &node);

// A whole number in decimal; EConvertError for anything else.
int StrToInt(const QString &text);
// "0", "False" and "No" are false; "1", any other non-zero number, "True" and "Yes" true (letter case
// ignored); EConvertError for anything else.
bool StrToBool(const QString &text);

} // namespace community
