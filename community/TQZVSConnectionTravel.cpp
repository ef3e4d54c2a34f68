// Travel reports between the panel's record and the community service: sending the record with its
// pictures, and reading a downloaded report into it.
#include "TQZVSConnection.h"

#include "community/CommunityLogXml.h"
#include "datastore/helpers/FixString.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/RegionalSettings.h"

#include <string_view>

using namespace community;

namespace
{

// Line breaks of the report text travel as "<br>", exactly these four lower-case characters; a carriage
// return in front of a line feed stays where it is.
const QString kLineBreak = QStringLiteral("<br>");

// A date and time of the reply, the current date and time when it is missing, empty or no date.
TDateTime ReplyDateTime(const QString &text)
{
    bool ok = false;
    const TDateTime value = text.isEmpty() ? TDateTime() : StrFiToDateTime(text, &ok);
    return ok ? value : TDateTime::Now();
}

// The text of the first element of that name below node, at any depth.
QString FirstBelow(const pugi::xml_node &node, const char *name)
{
    return TextOf(node.find_node([name](const pugi::xml_node &n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == name;
    }));
}

} // namespace

int TQZVSConnection::SendTravelReport(const Nembo9TravelReport &report)
{
    return Operation(-1, [&] {
        ShowProgress(FixString(909), true);
        WriteRequest(QStringLiteral("VRV003A"), [&](pugi::xml_node msg) {
            AppendText(msg, "VSID", report.VSID < 1 ? QString() : QString::number(report.VSID));
            AppendText(msg, "STARTDATE", DateTimeText(report.StartDate));
            AppendText(msg, "ENDDATE", DateTimeText(report.EndDate));
            AppendText(msg, "TITLE", report.Title);
            AppendText(msg, "REPORT", QString(report.Report).replace(QLatin1Char('\n'), kLineBreak));
            AppendText(msg, "COUNTRY", report.Country);
            AppendText(msg, "STATE", report.State);
            AppendText(msg, "LOCATION", report.Location);
            AppendText(msg, "SITE", report.Site);
            AppendText(msg, "PUBLIC", report.Published ? QStringLiteral("YES") : QStringLiteral("NO"));
            for (const QString &id : report.LogIds)
                AppendText(msg.append_child("LOGS"), "VSID", id);
        });
        ShowProgress(FixString(901), true);
        const int posted = PostRequest(QStringLiteral("VRV003A"), true, true, report.Images);
        ShowProgress(FixString(903), true);
        const int result = CheckedResult(posted);
        ShowProgress(QString(), false);
        return result;
    });
}

int TQZVSConnection::DownloadTravelReport(const VSTransferHeaderInfos &job, Nembo9TravelReport &report)
{
    return Operation(-1, [&] {
        if (job.ItemType != 32)
            return -1;
        const QString prefix = ProgressPrefix(job, job.Name);
        ShowProgress(prefix + FixString(901), true);
        int result = RequestItem(job.ItemId, 32);
        if (result == 0 && !m_answerText.isEmpty()) {
            ShowProgress(prefix + FixString(903), true);
            // A Cancel while the text repainted: the record stays as it was.
            if (Cancelled())
                result = -1;
            else
                ParseTravelReport(report);
        }
        ShowProgress(QString(), false);
        return result;
    });
}

void TQZVSConnection::ParseTravelReport(Nembo9TravelReport &report)
{
    pugi::xml_document doc;
    ParseAnswer(m_answerText, doc);
    const pugi::xml_node msg = doc.document_element().child("MSG");
    if (!msg)
        return;
    // Filled on a copy: a reply that cannot be read leaves the record the page shows as it was.
    Nembo9TravelReport read = report;
    read.VSID = TNembo9Data::GetXmlInteger(msg, "VSID", 0);
    read.Title = TNembo9Data::GetXmlString(msg, "TITLE", QString());
    read.Report =
        TNembo9Data::GetXmlString(msg, "REPORT", QString()).replace(kLineBreak, QStringLiteral("\n"));
    read.Country = TNembo9Data::GetXmlString(msg, "COUNTRY", QString());
    read.State = TNembo9Data::GetXmlString(msg, "STATE", QString());
    read.Location = TNembo9Data::GetXmlString(msg, "LOCATION", QString());
    read.Site = TNembo9Data::GetXmlString(msg, "SITE", QString());
    // The service writes "YES" and "NO" as in its list replies; the boolean texts are taken too.
    const QString published = TNembo9Data::GetXmlString(msg, "PUBLIC", QString());
    read.Published = !published.isEmpty() && StrToBool(published);
    read.StartDate = ReplyDateTime(TNembo9Data::GetXmlString(msg, "STARTDATE", QString()));
    read.EndDate = ReplyDateTime(TNembo9Data::GetXmlString(msg, "ENDDATE", QString()));

    read.LogIds.clear();
    read.LogNames.clear();
    read.LogDates.clear();
    for (const pugi::xpath_node &found : msg.select_nodes(".//LOGS")) {
        const pugi::xml_node logs = found.node();
        // Written back in general form, so "17" stays "17"; a text that is no number reads as 0.
        const QString id = FirstBelow(logs, "VSID");
        read.LogIds << (id.isEmpty() ? QStringLiteral("0") : platform::FloatToStr(MakeDouble(id, true)));
        read.LogNames << FirstBelow(logs, "NAME");
        read.LogDates << platform::DateTimeToStr(ReplyDateTime(FirstBelow(logs, "DATE")));
    }
    report = std::move(read);
}
