// The mail sender behind "Send to DAN...": one message with attachments handed to the desktop's mail
// program through xdg-email, which opens its compose window. One process-wide instance:
//     Varvik::SwToolkit::TSingleton<TSendMail>::instance()->SendMail(address, QString(), subject, body,
//     files);
#pragma once

#include "Common/SDK/DiveComputer/Singleton.h"

#include <QString>
#include <vector>

class TSendMail
{
public:
    struct AttachedFile {
        QString path; // full path
        QString name; // the name shown in the mail
    };

    // Result codes (the callers' table): 0 the compose window was opened; 1 the mail program cannot be
    // started; 4 no recipient address; 5 the mail program ended with an error.
    static constexpr int Sent = 0;
    static constexpr int NoMailProgram = 1;
    static constexpr int NoRecipient = 4;
    static constexpr int MailFailed = 5;

    // The recipient is written "name <address>" when a display name is given, else the address alone.
    // Every text reaches xdg-email as an argument of its own, never through a shell.
    int SendMail(const QString &address, const QString &displayName, const QString &subject,
                 const QString &body, const std::vector<AttachedFile> &files) const;

    // The program run, looked up on PATH.
    static constexpr const char *MailProgram = "xdg-email";
};
