// Fuzz target: the INI file reader over a file from the fuzzer: every section, key and value read as each
// type, then a value written into the file's first section must read back, with the rest of it kept.
#include "ScratchFolder.h"

#include "platform/IniFile.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path path = qzfuzz::scratchFolder() / "QZ.ini";
    qzfuzz::writeFile(path, data, size);
    TIniFile ini(QString::fromStdString(path.string()));
    const QStringList sections = ini.ReadSections();
    for (const QString &section : sections) {
        ini.SectionExists(section);
        ini.ReadSectionValues(section);
        for (const QString &key : ini.ReadSection(section)) {
            ini.ValueExists(section, key);
            ini.ReadString(section, key, QString());
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
            ini.ReadFloat(section, key, 0.0);
        }
    }
    if (sections.isEmpty())
        return 0;
    const QString section = sections.front();
    const QStringList before = ini.ReadSections();
    if (!ini.WriteString(section, "FuzzKey", "fuzz value"))
        return 0;
    if (ini.ReadString(section, "FuzzKey", QString()) != "fuzz value")
        std::abort(); // a written value that does not read back
    if (ini.ReadSections() != before)
        std::abort(); // writing one value lost or added a section
    ini.DeleteKey(section, "FuzzKey");
    ini.EraseSection(section);
    return 0;
}
