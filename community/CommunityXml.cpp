// The request envelope, reply parsing and text conversions of the community messages (see the header).
#include "CommunityXml.h"

#include "datastore/XmlText.h"
#include "platform/ClassLibraryErrors.h"

#include <QCoreApplication>

namespace community
{

// The filler runs while the document is still local to this call, so it must finish with its MSG
// node before returning. The bytes are made only after that.
QByteArray BuildRequest(const QString &messageName, const QString &userName, const QString &password,
                        const MessageFiller &fillMsg)
{
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = XmlText::kDocumentEncoding;
    pugi::xml_node root = doc.append_child("VARVIK");
    pugi::xml_node header = root.append_child("HEADER");
    AppendText(header, "MSGNAME", messageName);
    AppendText(header, "USERNAME", userName);
    AppendText(header, "PASSWORD", password);
    AppendText(header, "MSGPACKING", QStringLiteral("1"));
    // An empty filler tests false, so such a message gets no MSG element at all, not an empty one.
    if (fillMsg)
        fillMsg(root.append_child("MSG"));
    return XmlText::SaveIso885915(doc, "  ");
}

void AppendText(pugi::xml_node parent, const char *tag, const QString &text)
{
    // pugixml copies the value, so the temporary UTF-8 bytes need to last only for this statement.
    // Markup characters are escaped on saving, so callers pass plain text.
    parent.append_child(tag).text().set(text.toUtf8().constData());
}

bool ParseAnswer(const QString &answer, pugi::xml_document &doc)
{
    const QByteArray utf8 = answer.toUtf8();
    // The answer text is already decoded; its declaration may still name the encoding it came in.
    if (doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default,
                        pugi::encoding_utf8))
        return true;
    // A failed parse can leave the nodes read before the error in the document.
    doc.reset();
    return false;
}

QString TextOf(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.text().get());
}

int StrToInt(const QString &text)
{
    bool ok = false;
    // Blanks around the number are accepted, so " 42 " gives 42. Empty text, "12.5" and values
    // beyond int clear ok.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(
            QCoreApplication::translate("CommunityXml", "'%1' is not a valid integer value").arg(text));
    return value;
}

bool StrToBool(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *yes : {"true", "yes"})
        if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char *no : {"false", "no"})
        if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    // Only text that is none of the four words gets here: "0.0" gives false, "-0.5" true, and
    // empty text throws.
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        throw EConvertError(
            QCoreApplication::translate("CommunityXml", "'%1' is not a valid boolean value").arg(text));
    return value != 0;
}

} // namespace community
