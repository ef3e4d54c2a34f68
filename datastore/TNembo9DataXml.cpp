// The XML dive-log message of a stored log: writing a log as a message file, and storing a message file
// as a new log of the current user.
#include "datastore/TNembo9Data.h"

#include "datastore/DiveLogXml.h"

// Carries a dive log between the logbook and an XML message file. Export loads the log with its
// sample rows and hands them to DiveLogXml for writing; import reads a message, completes the
// log's fields, optionally looks for a duplicate and passes the result to SaveLog. Import files
// the log under AllDivesFolderId, which CreateItems sets, so a log-in has to come first.
// Exceptions are reported and become -1.
int TNembo9Data::Export_DiveLogAsXML(const int &logId, const QString &fileName)
{
    const QString prefix = QStringLiteral("TNembo9Data::Export_DiveLogAsXML :");
    try {
        Nembo9Log log;
        std::vector<Nembo9Sample> rows;
        if (LoadLog(logId, log, true, rows) != 0)
            return -1;
        QString error;
        if (!DiveLogXml::Write(fileName, log, rows, &error)) {
            Report(prefix + error);
            return -1;
        }
        return 0;
    } catch (const std::exception &e) {
        Report(prefix + ErrorMessage(e));
        return -1;
    }
}

int TNembo9Data::Import_DiveLogAsXML(const QString &fileName, bool checkExisting)
{
    const QString prefix = QStringLiteral("TNembo9Data::Import_DiveLogAsXML :");
    try {
        QString error;
        std::optional<DiveLogXml::Message> message = DiveLogXml::Read(fileName, &error);
        if (!message) {
            Report(prefix + error);
            return -1;
        }
        // A reference into the message, so the fields set below are the ones SaveLog receives.
        Nembo9Log &log = message->log;
        if (!message->hasDate)
            log.startTime = TDateTime::Now();
        // TDateTime counts days, so the dive time in seconds is divided by 86400: 2700 s gives
        // 0.03125 day, or 45 minutes. The start time must be settled before this.
        log.endTime = log.startTime + log.diveTime / 86400.0;
        log.parentId = AllDivesFolderId;
        log.ignored = false;
        log.manualLog = false;

        if (checkExisting) {
            int existingId = 0;
            bool ignored = false;
            switch (
                LogAlReadyExists(log.dcDiveNumber, log.serialNumber, existingId, ignored, log.startTime)) {
            case LogExistence::Exists:
                // A dive already stored gives -1 without a report, unlike the undecided case
                // below.
                return -1;
            case LogExistence::CouldNotTell:
                Report(prefix + QStringLiteral("Cannot tell whether the logbook holds the dive of '%1' "
                                               "already; it was not imported.")
                                    .arg(fileName));
                return -1;
            case LogExistence::DoesNotExist:
                break;
            }
        }
        // SaveLog gets an empty cylinder list, and the new id stays here: the caller sees only
        // SaveLog's result.
        std::vector<QZCylinderInfo> noCylinders;
        int newId = -1;
        return SaveLog(log, message->samples, message->bookmarks, noCylinders, newId);
    } catch (const std::exception &e) {
        Report(prefix + ErrorMessage(e));
        return -1;
    }
}

QString TNembo9Data::GetXmlString(const pugi::xml_node &parent, const char *tag, const QString &defaultValue)
{
    return DiveLogXml::GetXmlString(parent, tag, defaultValue);
}

int TNembo9Data::GetXmlInteger(const pugi::xml_node &parent, const char *tag, int defaultValue)
{
    return DiveLogXml::GetXmlInteger(parent, tag, defaultValue);
}

double TNembo9Data::GetXmlDouble(const pugi::xml_node &parent, const char *tag, double defaultValue)
{
    return DiveLogXml::GetXmlDouble(parent, tag, defaultValue);
}

bool TNembo9Data::GetXmlBoolean(const pugi::xml_node &parent, const char *tag, bool defaultValue)
{
    return DiveLogXml::GetXmlBoolean(parent, tag, defaultValue);
}
