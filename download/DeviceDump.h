// Reading the older family's dump "varvikdevice.txt", which the transfer library's translation writes:
// 8-bit lines ended by CR LF in the legacy libraries' code page, each one record whose fields the class
// library's comma-text rules split. The dive-computer panel's import turns the records into dives.
#pragma once

#include <QString>
#include <QStringList>

namespace download
{

// The fields of one line by the class library's comma-text rules: a field ends at a comma or at a
// character up to the blank; blanks around a comma are skipped, so "a , b" is two fields and "a b" too;
// a field in double quotes keeps its blanks and commas ("" inside it is one quote); an empty field
// between two commas is kept, a comma at the end adds none.
QStringList SplitCommaText(const QString &line);

// The dump's lines in order, decoded from the legacy libraries' code page, without their line ends; an
// empty list when there is no such file or it cannot be read.
QStringList ReadDumpLines(const QString &path);

} // namespace download
