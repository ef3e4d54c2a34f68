// Filling the text fields of the legacy parameter blocks.
#include "LegacyBlockText.h"

#include "CodePage.h"
#include "platform/TextEncoding.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace download
{

// Turns texts into bytes and copies them into fields whose width the caller gives. PutText and
// PutPaddedText both convert through LegacyBytes and differ in what follows the text; PutFileName
// uses the file system's encoding instead and writes nothing until its checks have passed.
QByteArray LegacyBytes(const QString &text)
{
    const std::string codePage = legacy::CodePage::settingName();
    const auto question = [](char32_t) { return QByteArray("?"); };
    if (std::optional<QByteArray> bytes = platform::EncodeFromUtf8(text.toUtf8(), codePage.c_str(), question))
        return *bytes;
    // iconv lost the code page after all: ASCII stays readable.
    QByteArray ascii;
    // This walks UTF-16 units, so a character stored as a surrogate pair becomes two question
    // marks.
    for (const QChar c : text)
        ascii.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
    return ascii;
}

void PutText(char *field, std::size_t width, const QString &text)
{
    // Without this return, width - 1 would wrap round to a huge length.
    if (width == 0)
        return;
    const QByteArray bytes = LegacyBytes(text);
    const std::size_t length = std::min(static_cast<std::size_t>(bytes.size()), width - 1);
    std::memcpy(field, bytes.constData(), length);
    field[length] = '\0';
}

void PutPaddedText(char *field, std::size_t width, const QString &text)
{
    std::memset(field, ' ', width);
    if (width == 0)
        return;
    const QByteArray bytes = LegacyBytes(text);
    std::memcpy(field, bytes.constData(), std::min(static_cast<std::size_t>(bytes.size()), width - 1));
}

bool PutFileName(char *field, std::size_t width, const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // An embedded zero would end the name early and so name another file.
    if (static_cast<std::size_t>(bytes.size()) >= width || bytes.contains('\0'))
        return false;
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    field[bytes.size()] = '\0';
    return true;
}

} // namespace download
