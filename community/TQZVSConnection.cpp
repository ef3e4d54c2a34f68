// The community message layer (see the header): the wait form, the list requests and their replies, the
// single-item and delete requests, the reply check and the error map.
#include "TQZVSConnection.h"

#include "datastore/helpers/FixString.h"
#include "datastore/TNembo9Data.h"
#include "platform/UserDialogs.h"
#include "shell/WaitForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <string_view>
#include <vector>

using namespace community;

namespace
{

// Runs one exchange with the community service as steps over shared members: a code picks the
// message name, WriteRequest builds the document, PostRequest sends it and fills m_answerText,
// CheckResponse reads the header, and ParseList hands entries to the callback. The order matters,
// because each step reads what the previous one left behind. Public requests enter through
// Operation, while requestList is the inner form that list sequences share. Repainting the wait
// form runs the event loop, so code that goes on to use a reply asks Cancelled again afterwards.
constexpr int kSportId = 3;

} // namespace

TQZVSConnection::TQZVSConnection() = default;

// Defined here, where TWaitForm is a complete type: the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
TQZVSConnection::~TQZVSConnection() = default;

void TQZVSConnection::SetDB(TNembo9Data *db)
{
    try {
        // Held but not owned, so the data object must outlive its use here. Null is accepted:
        // GetLists then answers 0 without traffic.
        m_db = db;
    } catch (const std::exception &e) {
        platform::ShowMessage(QStringLiteral("TQZVSConnection::SetDB -> ") + QString::fromUtf8(e.what()));
    }
}

QString TQZVSConnection::ListMessage(int listCode)
{
    switch (listCode) {
    case 33:
        return QStringLiteral("VJB002A");
    case 32:
        return QStringLiteral("VRV011A");
    case 92:
        return QStringLiteral("VRV007A");
    case 1111:
        return QStringLiteral("VJB005A");
    case 1112:
        return QStringLiteral("VRV008A");
    default:
        return QString();
    }
}

void TQZVSConnection::WriteRequest(const QString &messageName, const MessageFiller &fillMsg)
{
    const QString user = m_db != nullptr ? m_db->GetUserName() : QStringLiteral("0");
    const QString password = m_db != nullptr ? m_db->GetUserPassword() : QStringLiteral("0");
    // The document serves one post. PostRequest wipes it at the end, so each post needs its own
    // WriteRequest first.
    SetRequestDocument(BuildRequest(messageName, user, password, fillMsg));
}

int TQZVSConnection::GetLists()
{
    return Operation(1, [this] {
        if (m_db == nullptr || !m_db->HasWebLogin())
            return 0;
        ShowProgress(FixString(901), true);
        // Each list goes on after success or an unmapped error; a send failure or a numbered service
        // error ends the sequence.
        const std::pair<int, int> lists[] = {{33, 13381}, {92, 13428}, {32, 13382}, {1111, 13380}};
        int result = 0;
        for (const auto &[listCode, text] : lists) {
            ShowProgress(FixString(text), true);
            // The last list requested decides the result: -1 for 33 and then 0 for the other three
            // returns 0, while 2 for 92 returns 2 and leaves 32 and 1111 unrequested.
            result = requestList(listCode, 0);
            if (result > 0)
                break;
        }
        // requestList leaves the wait form open so that one form spans the whole sequence; it is
        // closed once here, after a break too.
        ShowProgress(QString(), false);
        return result;
    });
}

void TQZVSConnection::GetCommunityLogs(int communityId)
{
    // The 0 only gives Operation a value to return. The list result is dropped, so the caller
    // cannot tell a refused or failed request from an empty list.
    Operation(0, [this, communityId] {
        ShowProgress(FixString(901), true);
        ShowProgress(FixString(13381), true);
        requestList(1112, communityId);
        ShowProgress(QString(), false);
        return 0;
    });
}

int TQZVSConnection::RequestList(int listCode, int communityId)
{
    return Operation(1, [&] { return requestList(listCode, communityId); });
}

int TQZVSConnection::requestList(int listCode, int communityId)
{
    const QString message = ListMessage(listCode);
    if (message.isEmpty())
        return -1;
    // Only 1112 sends the community; communityId is ignored for the other codes, which is why
    // GetLists passes 0.
    if (listCode == 1112)
        WriteRequest(message, [communityId](pugi::xml_node msg) {
            AppendInteger(msg, "GROUPID", communityId);
            AppendInteger(msg, "SPORTID", kSportId);
        });
    else
        WriteRequest(message);
    // The post's -1 becomes 1, because GetLists goes on after -1 and must stop when nothing could
    // be sent.
    if (PostRequest(message, true, true) != 0)
        return 1;
    if (m_answerText.isEmpty())
        return 1;
    ShowProgress(FixString(903), true);
    if (Cancelled())
        return 1;
    const int result = CheckResponse();
    // A result of 0 includes the silent errors 381 and 2541, so their replies are parsed for
    // entries as well.
    if (result == 0)
        ParseList(listCode);
    return result;
}

QString TQZVSConnection::ItemMessage(int itemType, bool deletion)
{
    if (itemType == 33)
        return deletion ? QStringLiteral("VJB004A") : QStringLiteral("VJB003A");
    if (itemType == 32)
        return deletion ? QStringLiteral("VRV005A") : QStringLiteral("VRV012A");
    return QString();
}

int TQZVSConnection::PostItemRequest(const QString &message, int vsid)
{
    WriteRequest(message, [vsid](pugi::xml_node msg) { AppendInteger(msg, "VSID", vsid); });
    return PostRequest(message, true, true);
}

int TQZVSConnection::CheckedResult(int posted)
{
    // Asked before the post's result, because callers repaint the form after posting: a Cancel
    // there leaves posted at 0 with a full reply, which must still answer -1.
    if (Cancelled())
        return -1;
    return posted == 0 && !m_answerText.isEmpty() ? CheckResponse() : posted;
}

int TQZVSConnection::RequestItem(int vsid, int itemType)
{
    return Operation(-1, [&] {
        const QString message = ItemMessage(itemType, false);
        if (message.isEmpty())
            return -1;
        const int posted = PostItemRequest(message, vsid);
        // An empty reply returns 0 here, so 0 alone does not promise a document; the download
        // methods test m_answerText again.
        if (posted != 0 || m_answerText.isEmpty())
            return posted;
        return CheckResponse();
    });
}

int TQZVSConnection::DeleteItem(int vsid, int itemType)
{
    return Operation(1, [&] {
        const QString message = ItemMessage(itemType, true);
        if (message.isEmpty())
            return -1;
        if (PostItemRequest(message, vsid) != 0 || m_answerText.isEmpty())
            return 1;
        ShowProgress(FixString(903), true);
        // This Cancel comes after the reply, so the service may already have deleted the item
        // although 1 is returned.
        return Cancelled() ? 1 : CheckResponse();
    });
}

void TQZVSConnection::ShowProgress(const QString &text, bool show)
{
    if (!show) {
        m_waitFormShown = false;
        m_waitForm.reset();
        return;
    }
    const QString shown = text == QLatin1String("0") ? FixString(901) : text;
    if (m_waitFormShown && m_waitForm) {
        m_waitForm->lblMessage->setText(shown);
    } else {
        m_waitForm = std::make_unique<TWaitForm>(nullptr);
        // The form is the connection's context object, so the link to this lambda ends when the
        // form is freed.
        QObject::connect(m_waitForm->btnCancel, &QPushButton::clicked, m_waitForm.get(),
                         [this] { CancelRequest(); });
        m_waitForm->lblMessage->setText(shown);
        m_waitForm->show();
        m_waitForm->move(m_waitForm->x(), m_waitForm->y() - m_waitForm->height());
        m_waitFormShown = true;
    }
    // Paints the text while the caller goes on; input handled here sees the connection waiting.
    WaitScope waiting(*this);
    QApplication::processEvents();
}

int TQZVSConnection::CheckResponse()
{
    pugi::xml_document doc;
    ParseAnswer(m_answerText, doc);
    const pugi::xml_node header = doc.document_element().child("HEADER");
    const QString errorNumber = TextOf(header.child("ERRNUMBER"));
    const QString errorText = TextOf(header.child("ERRDESC"));
    // An error needs both a number and a description other than "OK". ERRNUMBER 3 with "OK" is a
    // success and is never converted; 3 with another text gives 2.
    if (errorText.isEmpty() || errorText == QLatin1String("OK") || errorNumber.isEmpty())
        return 0;
    const int result = MapErrorNumber(StrToInt(errorNumber));
    if (result != 0) {
        WaitScope waiting(*this);
        platform::ShowMessage(errorText);
    }
    return result;
}

// The sign steers GetLists: 3 gives 2 and stops it, 17 gives -1 and lets it go on after the
// message, 381 gives 0 and shows nothing.
int TQZVSConnection::MapErrorNumber(int errorNumber)
{
    switch (errorNumber) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return 2;
    case 381:
    case 2541:
        return 0;
    default:
        return -1;
    }
}

void TQZVSConnection::ParseList(int listCode)
{
    pugi::xml_document doc;
    ParseAnswer(m_answerText, doc);
    // Entries pair by position over the whole document: the n-th NAME with the n-th VSID, DATE and
    // PUBLISHED, up to the first of the four that runs out.
    struct Collector : pugi::xml_tree_walker {
        std::vector<pugi::xml_node> names, ids, dates, published;
        pugi::xml_node firstGroup;
        bool for_each(pugi::xml_node &node) override
        {
            if (node.type() != pugi::node_element)
                return true;
            // node.name() is a char pointer; the string_view makes the comparisons below compare
            // text instead of addresses.
            const std::string_view name = node.name();
            if (name == "NAME")
                names.push_back(node);
            else if (name == "VSID")
                ids.push_back(node);
            else if (name == "DATE")
                dates.push_back(node);
            else if (name == "PUBLISHED")
                published.push_back(node);
            else if (name == "GROUPID" && !firstGroup)
                firstGroup = node;
            return true;
        }
    } found;
    doc.traverse(found);
    const auto &[names, ids, dates, published, firstGroup] =
        std::tie(found.names, found.ids, found.dates, found.published, found.firstGroup);
    // The first GROUPID in document order applies to every entry of the reply, -1 when there is
    // none.
    const int32_t groupId = firstGroup ? StrToInt(TextOf(firstGroup)) : -1;
    // With 3 names, 3 ids, 2 dates and 3 flags, two entries are made and the rest is ignored.
    const size_t count = std::min({names.size(), ids.size(), dates.size(), published.size()});
    for (size_t i = 0; i < count; ++i) {
        auto item = std::make_unique<DownloadedListItems>();
        item->VSID = StrToInt(TextOf(ids[i]));
        item->ListCode = listCode;
        item->Name = TextOf(names[i]);
        item->Date = TextOf(dates[i]);
        item->Published = StrToBool(TextOf(published[i]));
        item->GroupId = groupId;
        // Ownership passes to the callback; without one the entry is freed at the end of this
        // pass.
        if (m_onListEntry)
            m_onListEntry(std::move(item));
    }
}
