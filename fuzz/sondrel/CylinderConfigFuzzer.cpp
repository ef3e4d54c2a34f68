// Fuzz target: the predefined cylinders' reader ("config.xml") over a file from the fuzzer, the range
// check the cylinder lists apply, then the list written and read again: it must keep its cylinders, and
// after one such round the text must stay as it is.
#include "ScratchFolder.h"

#include "simulator/CylinderConfig.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path path = qzfuzz::scratchFolder() / "config.xml";
    qzfuzz::writeFile(path, data, size);
    const QString file = QString::fromStdString(path.string());
    const std::vector<sondrel::ConfigCylinder> cylinders = sondrel::ReadConfigCylinders(file);
    for (const sondrel::ConfigCylinder &c : cylinders) {
        QString problem;
        const auto numbers = sondrel::CylinderNumbers(c, &problem);
        if (numbers ? (numbers->size < 0 || numbers->size > sondrel::MaxCylinderSize || numbers->press < 0 ||
                       numbers->press > sondrel::MaxFilePressure)
                    : problem.isEmpty())
            std::abort(); // a number out of range taken, or a refusal that does not say why
    }
    // A Windows-1252 text that happens to be UTF-8 as well reads its names otherwise the second time:
    // the first round must keep the cylinders, and from there on the text must stay the same.
    const auto rewrite = [&](const std::vector<sondrel::ConfigCylinder> &list) {
        const QByteArray text = sondrel::ConfigFileText(list);
        qzfuzz::writeFile(path, reinterpret_cast<const std::uint8_t *>(text.constData()),
                          static_cast<std::size_t>(text.size()));
        return text;
    };
    rewrite(cylinders);
    const std::vector<sondrel::ConfigCylinder> once = sondrel::ReadConfigCylinders(file);
    if (once.size() != cylinders.size())
        std::abort(); // a cylinder lost or gained on the way through the file
    const QByteArray text = rewrite(once);
    if (sondrel::ReadConfigCylinders(file) != once || rewrite(sondrel::ReadConfigCylinders(file)) != text)
        std::abort(); // the written list reads back otherwise
    return 0;
}
