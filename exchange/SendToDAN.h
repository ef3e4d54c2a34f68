// "Send to DAN...": the dive logs selected in the logbook tree written into one DL7 ".ZXL" file in the
// DAN folder and handed to the mail program addressed to DAN. The main window's mnuSendToDANClick calls
// SendToDAN with its selection lists and the DAN id shown on the user settings page.
#pragma once

#include <QString>
#include <QStringList>

class TNembo9Data;

namespace exchange
{

// The recipient used when the INI file has no DAN / EmailAddress: the address that the user settings
// page writes for its empty and "DAN America" choices.
extern const QString DefaultDanEmailAddress;

// The main window's four parallel selection lists (item ids, ITEMS types, titles, link ids) and the text
// of the user page's DAN id field.
struct DanSelection {
    QStringList ids;
    QStringList types;
    QStringList linkIds;
    QString danId;
};

// What the command did, for its caller and tests.
enum class SendToDanOutcome {
    NothingSelected,
    NoDanId,
    Cancelled,
    NothingWritten,
    WriteFailed,
    MailFailed,
    Sent
};

// The folder the DL7 files go to: "DAN" in the program's folder, or in the per-user data folder when
// the program's folder is not writable; with a trailing separator.
QString DanFolder();
// "VJB2_" + last name (path separators and control characters made "_") + "_" + yyyymmdd + ".ZXL".
QString DanFileName(const QString &lastName, const QString &yyyymmdd);

SendToDanOutcome SendToDAN(TNembo9Data &data, const DanSelection &selection);

} // namespace exchange
