// A data set as a report's records (see the header).
#include "TDataSetRecords.h"

#include <algorithm>

TDataSetRecords::TDataSetRecords(TADODataSet *dataSet, Controls controls)
    : m_dataSet(dataSet), m_suspended(controls == Controls::Suspend && dataSet != nullptr)
{
    if (!m_dataSet)
        return;
    m_recNo = m_dataSet->Active() ? m_dataSet->RecNo() : 0;
    if (m_suspended)
        m_dataSet->DisableControls();
}

TDataSetRecords::~TDataSetRecords()
{
    if (!m_dataSet)
        return;
    try {
        if (m_recNo > 0 && m_dataSet->Active() && m_dataSet->RecNo() != m_recNo)
            m_dataSet->SetRecNo(m_recNo);
    } catch (...) {
        // The record may be gone after a failed report; the controls still come back.
    }
    if (m_suspended)
        m_dataSet->EnableControls();
}

int TDataSetRecords::RecordCount()
{
    return m_dataSet && m_dataSet->Active() ? std::max(0, m_dataSet->RecordCount()) : 0;
}

void TDataSetRecords::MoveTo(int index)
{
    m_dataSet->SetRecNo(index + 1);
}

// A column bound to no field (a picture column of a list) prints nothing; a named field that is missing
// fails the report.
QString TDataSetRecords::FieldText(const QString &field)
{
    return field.isEmpty() ? QString() : m_dataSet->FieldByName(field)->DisplayText();
}

double TDataSetRecords::FieldNumber(const QString &field)
{
    return field.isEmpty() ? 0.0 : m_dataSet->FieldByName(field)->AsFloat();
}
