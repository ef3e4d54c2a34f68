// TKVR: the logbook's one door to the older product line's libraries, the transfer library KVRTRN32
// (cable probe, memory transfer, settings write, translation of the memory image into the dump) and the
// export library QZEXPORT (the previous logbook version's database as CSV files). Each operation fills
// its library's parameter block afresh on the stack, calls the export and hands back its result; only a
// failed transfer is shown to the user here, every other result is the caller's to show.
//
//   TKVR kvr;
//   if (kvr.TransferProMem(family, modelName, port - 1, delay) == 0)
//       ... import DeviceDumpPath() ...
//
// The libraries run their own modal windows and message loops on the calling thread, so the call blocks
// while the logbook's windows go on being served; callers keep a busy flag against a second start. The
// memory image and the dump live in the per-user data folder (LegacyFiles.h). Main thread only.
#pragma once

#include <QCoreApplication>
#include <QString>

class TKVR
{
    Q_DECLARE_TR_FUNCTIONS(TKVR)

public:
    TKVR();
    ~TKVR();

    // Reads the instrument's memory (family 0 to 4, port 0 for COM1, the per-byte delay) in the library's
    // transfer window. A failed transfer (result above 0) is shown here and handed back; otherwise the
    // image is translated and the translation's result handed back. An exception of the library passes
    // through to the caller.
    int TransferProMem(int family, const QString &modelName, int port, int delay);
    // The 0-based index of the port where the interface cable answered, or the probe's negative code;
    // -1 when the call raised an exception.
    int TestPCIF();
    // Turns the memory image into the dump; 0 done. An exception is shown as "TKVR::ConnectToDC:" with its
    // message and gives -1.
    int TranslateProfMem(int family);
    // The information box for a transfer result: text 15000 + code, then " (code)"; nothing for 102, the
    // user's Cancel.
    void ShowTransferError(int code);
    // The previous version's logbook importFileName written as the CSV set named after exportFileName;
    // QZEXPORT's result, -1 when the call raised an exception.
    int ExportLog(const QString &exportFileName, const QString &importFileName);
    // Writes what the ACTION bits say (the personal text, the sample rate, ...) to the instrument; the
    // library's result, -1 when the call raised an exception.
    int WriteSettings(int action, int family, const QString &personalText, int sampleRate, int port,
                      int delay);
};
