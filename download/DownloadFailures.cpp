// The texts of a failed read from the instrument, shared by the wizard and the panel's download.
#include "DownloadFailures.h"

#include "Common/SDK/DiveComputer/DiveComputerAbs.h"

#include <QCoreApplication>

namespace DownloadFailures
{

// A status becomes an untranslated literal first and is looked up in the translations only at the
// end; the other two functions build whole messages, one around that reason and one around two
// counts. Nothing is stored between calls, so a text follows the language installed when it is
// asked for.
QString StatusReason(int status)
{
    using Status = Varvik::DiveComputerAbs;
    const char *reason = nullptr;
    switch (status) {
    case Status::StatusPortNotOpened:
        // The macro only marks the literal for translation and returns it unchanged; its context
        // must equal the one passed to translate() below, or the lookup finds nothing and the
        // English text stays.
        reason = QT_TRANSLATE_NOOP("DownloadFailures", "the port could not be opened");
        break;
    case Status::StatusNoInstrument:
        reason = QT_TRANSLATE_NOOP("DownloadFailures", "the instrument did not answer");
        break;
    case Status::StatusModelRefused:
        reason = QT_TRANSLATE_NOOP("DownloadFailures", "the model is not one this program reads");
        break;
    case Status::StatusCommunication:
        reason = QT_TRANSLATE_NOOP("DownloadFailures", "the instrument stopped answering");
        break;
    case Status::StatusBadIndex:
        reason =
            QT_TRANSLATE_NOOP("DownloadFailures", "a dive was asked for that the instrument does not hold");
        break;
    case Status::StatusNoEndMark:
        reason = QT_TRANSLATE_NOOP("DownloadFailures", "a dive's profile lacks its end");
        break;
    case Status::StatusNotSupported:
        reason = QT_TRANSLATE_NOOP("DownloadFailures", "the model does not offer this");
        break;
    // Keeps reason from staying null for a code without a case of its own.
    default:
        reason = QT_TRANSLATE_NOOP("DownloadFailures", "the instrument reported an error");
        break;
    }
    // The number is added to every reason, so codes that share the default text can still be told
    // apart.
    return QCoreApplication::translate("DownloadFailures", reason) +
           QCoreApplication::translate("DownloadFailures", " (status %1)").arg(status);
}

QString ListNotRead(int status)
{
    return QCoreApplication::translate("DownloadFailures", "The dive list could not be read: %1")
        .arg(StatusReason(status));
}

QString DivesNotRead(int failed, int chosen)
{
    // Each arg() fills the lowest marker left, so failed must come before chosen: 3 and 12 give "3
    // of 12 dives".
    return QCoreApplication::translate("DownloadFailures",
                                       "%1 of %2 dives could not be read and were not stored")
        .arg(failed)
        .arg(chosen);
}

} // namespace DownloadFailures
