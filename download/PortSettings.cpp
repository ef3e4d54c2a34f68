// Port assignments from the INI file into the serial layer's COM number table.
#include "PortSettings.h"

#include "Common/Include/Communication/Serial/PortTable.h"
#include "datastore/TLog.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace PortSettings
{

// Each key of the section passes two tests, a COM number in range and an existing path, and a
// failure logs the entry and goes on with the next. What passes ends up in the process-wide port
// table, which the port search then builds on.
int Apply(const TIniFile &ini)
{
    using Varvik::Communication::PortTable;
    // At most three digits match, so toInt() cannot overflow; COM999 still matches and is turned
    // away by the range test.
    static const QRegularExpression comKey(QStringLiteral("^COM([0-9]{1,3})$"),
                                           QRegularExpression::CaseInsensitiveOption);
    int applied = 0;
    for (const QString &key : ini.ReadSection(QString::fromLatin1(Section))) {
        const QString path = ini.ReadString(QString::fromLatin1(Section), key, QString()).trimmed();
        const QRegularExpressionMatch match = comKey.match(key.trimmed());
        // Zero stands for a key that does not match, so it fails the same test as COM0.
        const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (number < 1 || number > PortTable::MaxNumber) {
            TLog logLine(QStringLiteral("[Ports] %1 is no COM port number; the entry is skipped").arg(key));
            continue;
        }
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            TLog logLine(QStringLiteral("[Ports] COM%1: %2 does not exist; the entry is skipped")
                             .arg(number)
                             .arg(path));
            continue;
        }
        Varvik::Communication::PortEntry entry;
        // Canonical paths resolve symbolic links, so a by-id link and the device node it points to
        // count as the same. A table entry whose device is gone gives an empty path, which differs
        // from the existing one, and the number is reassigned.
        const bool same = PortTable::instance().find(number, entry) &&
                          QFileInfo(QString::fromStdString(entry.path)).canonicalFilePath() ==
                              QFileInfo(path).canonicalFilePath();
        if (!same)
            PortTable::instance().assign(number, path.toStdString());
        // Entries already in place count too.
        ++applied;
    }
    return applied;
}

int Apply()
{
    return Apply(TIniFile(platform::IniFilePath()));
}

std::vector<Varvik::Communication::PortInfo> PresentPorts(const TIniFile &ini)
{
    // Must run before the ports are listed, so that the listing meets the updated table; skipped
    // entries do not stop the search.
    Apply(ini);
    std::vector<Varvik::Communication::PortInfo> ports;
    Varvik::Communication::getPortInfos(ports);
    return ports;
}

} // namespace PortSettings
