// The community client's message layer: writes each request with the common envelope from the user's
// community account, posts it through the transport, checks the reply's header, maps the service's error
// number to a result and hands every entry of a list reply to its owner. The community panel embeds one
// and drives every exchange.
//
// Results: 0 success (or an error the service reports silently), -1 failure or an unmapped service error,
// 1 a request that did not go out or brought an empty reply, 2 a service error numbered 1 to 5. The user
// sees the transport's network message or the service's own error description in a message box.
//
// A reply text that is no whole number (ERRNUMBER, VSID, GROUPID) or no boolean (PUBLISHED, and a
// downloaded log's or travel report's flags) throws EConvertError out of the operation, after the wait
// form was closed; list entries handed over before stay, a downloaded log is not stored and a travel
// report record is left as it was.
//
// While an operation waits (a post, a repaint of the wait form, a message box) the event loop runs; an
// operation started from there returns at once without traffic: RequestList, DeleteItem and GetLists
// with 1, RequestItem and the log and travel report transfers with -1.
//
// The wait form's Cancel aborts the request that waits and every later one of the same sequence (see
// TVSConnector::Sequence); the operation answers as after a failed post (1 or -1, without a message),
// stores and hands over nothing of the cancelled reply, and a list sequence stops.
//
//   TQZVSConnection connection;
//   connection.SetDB(&data);
//   connection.SetListEntryCallback([&](std::unique_ptr<DownloadedListItems> item) { return
//   addNode(std::move(item)); }); connection.GetLists();
#pragma once

#include "community/CommunityRecords.h"
#include "community/CommunityXml.h"
#include "community/TVSConnector.h"

#include <functional>
#include <memory>

class TNembo9Data;
class TWaitForm;

class TQZVSConnection : public TVSConnector
{
public:
    // Takes one entry and answers the tree node it added, which the connection ignores.
    using ListEntryCallback = std::function<void *(std::unique_ptr<DownloadedListItems>)>;

    TQZVSConnection();
    ~TQZVSConnection();

    void SetDB(TNembo9Data *db);
    void SetListEntryCallback(ListEntryCallback callback) { m_onListEntry = std::move(callback); }

    // The four lists of a user with a community account, in the order 33, 92, 32, 1111; a result above 0
    // stops the sequence. 0 without traffic when the user has no account.
    int GetLists();
    // The dive logs of one community into the callback.
    void GetCommunityLogs(int communityId);
    int RequestList(int listCode, int communityId);
    // The reply document stays in the answer text for the caller's reader.
    int RequestItem(int vsid, int itemType);
    // Leaves the wait form open; the caller's next operation closes it.
    int DeleteItem(int vsid, int itemType);

    // ----- dive logs (TQZVSConnectionLogs.cpp)
    // Loads the log of job.ItemId and sends it as "VJB001A" to the job's community, published or not.
    // -1 without traffic when the log cannot be loaded, else the post's result (-1 after a failed post)
    // or the reply check's.
    int UploadLog(const VSTransferHeaderInfos &job);
    // Fetches the service log job.ItemId (item type 33 or 1112; -1 and nothing else for any other) and
    // stores it, then re-queries the tree data set. The result of RequestItem; stored only after 0.
    int DownloadLog(const VSTransferHeaderInfos &job);
    // Stores the log of the reply in the answer text as a new dive log in the "All dives" folder with a
    // shortcut in the job's target folder (unless that is "All dives"): header, samples, bookmarks and
    // shortcut together in one transaction or nothing, with text 13025 when it fails. A reply without
    // MSG stores nothing and says nothing; one whose flag holds no boolean text throws EConvertError
    // before anything is stored.
    void StoreDownloadedLogs(const VSTransferHeaderInfos &job);

    // ----- travel reports (TQZVSConnectionTravel.cpp)
    // Sends the record as "VRV003A" with its pictures; the record is not changed (a new report keeps its
    // VSID). The post's result or the reply check's.
    int SendTravelReport(const Nembo9TravelReport &report);
    // Fetches the service report job.ItemId (item type 32; -1 and nothing else for any other) into the
    // record; the result of RequestItem, the record filled only after 0.
    int DownloadTravelReport(const VSTransferHeaderInfos &job, Nembo9TravelReport &report);
    // Fills the record from the reply in the answer text; a reply without MSG leaves it as it was, and so
    // does a PUBLIC that is no boolean text (EConvertError).
    void ParseTravelReport(Nembo9TravelReport &report);

    // "(2/5) " + name + "\n" in front of a batch job's progress texts; empty for a single item.
    static QString ProgressPrefix(const VSTransferHeaderInfos &job, const QString &name);

    // A text of "0" stands for text 901. Closing frees the wait form.
    void ShowProgress(const QString &text, bool show);
    void ParseList(int listCode);
    int CheckResponse();
    static int MapErrorNumber(int errorNumber);

    // The wait form while it is shown, else null.
    TWaitForm *ProgressForm() const { return m_waitForm.get(); }

    // List codes and their messages; an empty name for a code outside the table.
    static QString ListMessage(int listCode);
    // The single-item or delete message of an item type (33 or 32); empty for any other type.
    static QString ItemMessage(int itemType, bool deletion);

protected:
    // The request envelope with the user's community account, as the request document to post.
    void WriteRequest(const QString &messageName, const community::MessageFiller &fillMsg = {});

private:
    // One operation called from outside: refused while another waits; on a conversion error the wait
    // form is closed before the error goes on.
    template <typename Body> auto Operation(decltype(std::declval<Body>()()) refused, Body &&body);

    int requestList(int listCode, int communityId);
    // A request whose MSG holds the VSID alone, posted packed.
    int PostItemRequest(const QString &message, int vsid);
    // What a sending operation answers after its post: -1 after a Cancel, the reply check's result after
    // a reply, else the post's.
    int CheckedResult(int posted);

    TNembo9Data *m_db = nullptr;
    std::unique_ptr<TWaitForm> m_waitForm;
    bool m_waitFormShown = false;
    ListEntryCallback m_onListEntry;
};

template <typename Body>
auto TQZVSConnection::Operation(decltype(std::declval<Body>()()) refused, Body &&body)
{
    if (Waiting())
        return refused;
    Sequence sequence(*this);
    try {
        return body();
    } catch (...) {
        // The stay-on-top wait form would otherwise stay on screen until some later operation.
        ShowProgress(QString(), false);
        throw;
    }
}
