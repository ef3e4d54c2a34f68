// The dive-computer panel's test fixture: a panel and its settings page on the download tests' logbook,
// with the notices it sends recorded and helpers that build device dives and read the device tree back.
#pragma once

#include "WizardFixture.h"

#include "ItemTypeImages.h"
#include "LegacyFiles.h"
#include "LogbookFixture.h"
#include "TfraNembo9.h"
#include "TfrabNembo9.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTreeView>

#include <functional>
#include <ostream>
#include <vector>

namespace paneltest
{

// The two parts of a notification that the tests compare. The defaulted equality lets a whole list
// of expected notices be checked in one assertion.
struct Notice {
    unsigned int code;
    int value;
    friend bool operator==(const Notice &, const Notice &) = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Notice; elsewhere a failed comparison would print raw bytes.
inline void PrintTo(const Notice &n, std::ostream *os)
{
    *os << "{" << n.code << ", " << n.value << "}";
}

class RecordingNotifier : public MNotifier
{
public:
    void Notify(QObject *, const unsigned int code, const int a, const int) override
    {
        // The sender and the last argument are dropped, so notices that differ only in those
        // compare equal.
        notices.push_back({code, a});
    }
    std::vector<Notice> notices;
};

// Adds the two values because a TDateTime counts days and holds the time as a fraction of one:
// Day(3) is 3 June 2025 at 10:00.
inline TDateTime Day(int day, int hour = 10)
{
    return TDateTime(TDateTime::EncodeDate(2025, 6, day).Val() + TDateTime::EncodeTime(hour, 0, 0, 0).Val());
}

// One node of the tree as shown: title and the titles of its children.
struct Shown {
    QString title;
    QStringList children;
    friend bool operator==(const Shown &, const Shown &) = default;
};

inline void PrintTo(const Shown &s, std::ostream *os)
{
    *os << s.title.toStdString() << " [" << s.children.join(QStringLiteral(" | ")).toStdString() << "]";
}

// Lists the dives depth first, from top to bottom, with the titles of their records and not the
// texts of the items.
inline QStringList DiveNodesOf(TfraNembo9 &panel)
{
    QStringList titles;
    // A std::function, because the lambda has to call itself through the captured name.
    const std::function<void(QStandardItem *)> walk = [&](QStandardItem *parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            // An item without a record adds no title, but the walk still goes on below it.
            const TTreeData *record = TfraTree::RecordOfItem(parent->child(r));
            if (record != nullptr && record->Type == 33)
                titles << record->Title;
            walk(parent->child(r));
        }
    };
    walk(panel.FTree->Model()->invisibleRootItem());
    return titles;
}

// The older family's dump with these lines, where the transfer library's translation writes it.
inline void WriteDeviceDump(const QStringList &lines)
{
    QFile file(download::DeviceDumpPath());
    // A failed assertion leaves only this helper; the calling test goes on without the dump.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &line : lines)
        file.write(line.toLatin1() + "\r\n");
}

class PanelTest : public WizardTest
{
protected:
    // Leaves the panel without a database, so that a test can first add dives and settings and
    // then call Connect.
    PanelTest()
    {
        m_data->CurrentUserId = m_user;
        m_tree = logbook::UserTree{m_user, m_data->AllDivesFolderId};
        m_panel = std::make_unique<TfraNembo9>();
        m_page = std::make_unique<TfrabNembo9>();
        m_panel->SetImages(&m_icons);
        m_panel->SetSettingsPage(m_page.get());
    }
    // The panel was given the page's bare pointer, so it goes first. Without these resets the
    // members would die in reverse order, the page before the panel.
    ~PanelTest() override
    {
        m_panel.reset();
        m_page.reset();
    }

    // Dives added with the default diveId all carry 1; pass another where a test has to tell them
    // apart by it.
    int Dive(const QString &model, const QString &serial, const QString &name, TDateTime start,
             bool ignored = false, int diveId = 1)
    {
        return logbook::AddDiveLog(*m_data, m_tree, name, 1, start.Val(), diveId,
                                   {{QStringLiteral("T_CUSTOM1"), model},
                                    {QStringLiteral("T_CUSTOM5"), serial},
                                    {QStringLiteral("B_CUSTOM2"), ignored ? 1 : 0}});
    }
    void Numbering(bool on)
    {
        Ini().WriteInteger(QStringLiteral("Settings"), QStringLiteral("NumberingByDevice%1").arg(m_user),
                           on ? 1 : 0);
    }
    void Connect() { m_panel->SetDB(m_data.get(), &m_notifier); }

    // Reads two levels only, the top nodes and their children; anything deeper does not appear in
    // the result.
    std::vector<Shown> Tree() const
    {
        std::vector<Shown> shown;
        QStandardItem *root = m_panel->FTree->Model()->invisibleRootItem();
        for (int r = 0; r < root->rowCount(); ++r) {
            Shown node{root->child(r)->text(), {}};
            for (int c = 0; c < root->child(r)->rowCount(); ++c)
                node.children << root->child(r)->child(c)->text();
            shown.push_back(node);
        }
        return shown;
    }
    // Searches all levels and gives the first exact match, or null when no node has the title.
    QStandardItem *Node(const QString &title) const
    {
        const QList<QStandardItem *> found =
            m_panel->FTree->Model()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Expects a title that is in the tree, since Node's null would be passed straight on.
    TTreeData *Record(const QString &title) const { return TfraTree::RecordOfItem(Node(title)); }
    void Focus(const QString &title)
    {
        QStandardItem *node = Node(title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        m_panel->FTree->GetTreeList()->setCurrentIndex(node->index());
    }
    void LastGoodPort(int port)
    {
        Ini().WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), port);
    }

    // Declared before the panel, which gets its address, and therefore destroyed after it.
    TImageList m_icons = MakeItemTypeImages();
    logbook::UserTree m_tree;
    RecordingNotifier m_notifier;
    std::unique_ptr<TfraNembo9> m_panel;
    std::unique_ptr<TfrabNembo9> m_page;
};

} // namespace paneltest
