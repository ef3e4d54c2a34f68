// The dive-computer panel against the older instruments' emulators: the client's instrument fixture
// (private folder, the tests' COM numbers, the transfer library's clock at a faster pace, scripted
// dialogs) with a logbook user, the panel and its settings page, and LastGoodPort at the instruments'
// COM3.
#pragma once

#include "InstrumentFixture.h"

#include "FraTree.h"
#include "ItemTypeImages.h"
#include "LogbookFixture.h"
#include "TfraNembo9.h"
#include "TfrabNembo9.h"
#include "platform/IniFile.h"

#include <QLabel>
#include <QStandardItemModel>

#include <memory>

namespace tkvrtest
{

class OlderRoad : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        m_data = std::make_unique<TNembo9Data>();
        m_user = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
        ASSERT_EQ(m_data->CreateItems(m_user), 0);
        logbook::OpenUserTree(*m_data, m_user);
        m_icons = MakeItemTypeImages();
        m_panel = std::make_unique<TfraNembo9>();
        m_page = std::make_unique<TfrabNembo9>();
        m_panel->SetImages(&m_icons);
        m_panel->SetSettingsPage(m_page.get());
        m_panel->SetDB(m_data.get(), nullptr);
        m_panel->lblModel->clear();
        TIniFile(platform::IniFilePath())
            .WriteInteger(QStringLiteral("Port Settings"), QStringLiteral("LastGoodPort"), PortIndex + 1);
    }
    void TearDown() override
    {
        m_panel.reset();
        m_page.reset();
        m_data.reset();
        InstrumentFixture::TearDown();
    }

    int Count(const QString &table, const QString &condition = {}, const QVariantList &params = {})
    {
        return logbook::CountRows(*m_data, table, condition, params);
    }
    // The device nodes' titles with their dives' count.
    std::vector<std::pair<QString, int>> Devices() const
    {
        std::vector<std::pair<QString, int>> devices;
        QStandardItem *root = m_panel->FTree->Model()->invisibleRootItem();
        for (int r = 0; r < root->rowCount(); ++r)
            devices.emplace_back(root->child(r)->text(), root->child(r)->rowCount());
        return devices;
    }
    // A memory of the family with two dives of 4 and 3 samples and one event (a gas change where the
    // family's band has one).
    static Bytes ImageWithEvent(int family)
    {
        oldimages::Device device;
        device.serial = {9, 8, 7, 6};
        device.personal = "Ann Diver";
        std::vector<oldimages::Dive> dives(2);
        dives[0].number = 4;
        dives[0].samples = {{12, {}}, {40, {}}, {55, {}}, {20, {}}};
        dives[0].samples[1].events = {family >= 3 ? oldimages::Event{0x87, 32} : oldimages::Event{0x7F, 0}};
        dives[1].number = 5;
        dives[1].minute = 40;
        dives[1].samples = {{8, {}}, {30, {}}, {6, {}}};
        return oldimages::buildFamilyImage(family, device, dives);
    }

    std::unique_ptr<TNembo9Data> m_data;
    int m_user = -1;
    TImageList m_icons;
    std::unique_ptr<TfraNembo9> m_panel;
    std::unique_ptr<TfrabNembo9> m_page;
};

} // namespace tkvrtest
