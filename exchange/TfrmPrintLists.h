// The catalogue lists of the current user: the locations with their dive sites, the dive kits with the
// gear they hold, and the dive gear, each in name order on A4 portrait pages. Only the current user's
// rows are printed; the item selected in the tree only decides which list.
//
// The data sets a list makes (the locations and their sites, the kits' contents) are released when the
// form is freed. The kit and gear lists run their main query in the data module's lookup data set.
#pragma once

#include "exchange/TReportForm.h"

#include <QCoreApplication>

class TfrmPrintLocations : public TReportForm
{
    Q_DECLARE_TR_FUNCTIONS(TfrmPrintLocations)

public:
    TfrmPrintLocations() = default;
    // 0 after the preview or printout, -1 when anything failed; the second argument is not used.
    int PrintReport(bool preview, int unused, TNembo9Data *data);
    int LocationsDataSet() const { return m_locationsSlot; }
    int SitesDataSet() const { return m_sitesSlot; }

private:
    void Build();
    int m_locationsSlot = -1;
    int m_sitesSlot = -1;
};

class TfrmPrintDiveKit : public TReportForm
{
    Q_DECLARE_TR_FUNCTIONS(TfrmPrintDiveKit)

public:
    TfrmPrintDiveKit() = default;
    // The items of itemType (96 the kits with their contents; any other type without contents).
    int PrintReport(bool preview, TNembo9Data *data, int itemType);
    int ContentsDataSet() const { return m_contentsSlot; }

private:
    void Build(int itemType);
    int m_contentsSlot = -1;
};

class TfrmPrintDiveGear : public TReportForm
{
    Q_DECLARE_TR_FUNCTIONS(TfrmPrintDiveGear)

public:
    TfrmPrintDiveGear() = default;
    int PrintReport(bool preview, TNembo9Data *data, int itemType);

private:
    void Build(int itemType);
};
