// The data-bound lookup combo (see the header).
#include "DBLookupCombo.h"

#include "datastore/TADODataSet.h"

// Fills a combo box from a data set. Binding registers a listener and rebuilds the items, each
// holding the list field's text with the key field's value as item data; a DataSetChanged event
// rebuilds them and chooses the same key again. Unbinding comes before each new binding and in the
// destructor, because the listener captures this.
TDBLookupCombo::TDBLookupCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // Its items are the list source's rows, which no change of language touches.
    setProperty("showsData", true);
}

TDBLookupCombo::~TDBLookupCombo()
{
    Unbind();
}

void TDBLookupCombo::SetListSource(TDataSource *source, const QString &keyField, const QString &listField)
{
    Unbind();
    m_keyField = keyField;
    m_listField = listField;
    m_source = source;
    m_dataSet = source != nullptr ? source->DataSet() : nullptr;
    if (m_dataSet != nullptr)
        m_listener = m_dataSet->AddListener([this](TDataEvent event) { OnDataEvent(event); });
    Reload();
}

QVariant TDBLookupCombo::KeyValue() const
{
    return currentIndex() < 0 ? QVariant() : currentData();
}

void TDBLookupCombo::SetKeyValue(const QVariant &key)
{
    // findData gives -1 for an unknown key, which clears the choice just as a null key does.
    setCurrentIndex(key.isNull() ? -1 : findData(key));
}

void TDBLookupCombo::Unbind()
{
    if (m_dataSet != nullptr && m_listener >= 0)
        m_dataSet->RemoveListener(m_listener);
    m_dataSet = nullptr;
    m_source = nullptr;
    m_listener = -1;
}

void TDBLookupCombo::Reload()
{
    if (m_reloading)
        return;
    // Read before clear(), which drops the items and the chosen key with them.
    const QVariant chosen = KeyValue();
    clear();
    if (m_dataSet == nullptr || !m_dataSet->Active())
        return;
    TField *key = m_dataSet->FindField(m_keyField);
    TField *text = m_dataSet->FindField(m_listField);
    if (key == nullptr || text == nullptr)
        return;
    // Walks the rows and puts the data set back on the row it stood on.
    struct Walk {
        TDBLookupCombo *combo;
        TADODataSet *dataSet;
        int current;
        ~Walk()
        {
            if (current > 0)
                dataSet->SetRecNo(current);
            dataSet->EnableControls();
            // Lowered last, so events raised by SetRecNo or EnableControls still meet the guard;
            // being in a destructor, this also runs when reading a field throws.
            combo->m_reloading = false;
        }
    } walk{this, m_dataSet, m_dataSet->RecNo()};
    m_reloading = true;
    m_dataSet->DisableControls();
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next())
        addItem(text->DisplayText(), key->Value());
    SetKeyValue(chosen);
}

void TDBLookupCombo::OnDataEvent(TDataEvent event)
{
    switch (event) {
    case TDataEvent::DataSetChanged:
        Reload();
        break;
    case TDataEvent::Destroying:
        // Forgotten without RemoveListener, so a later Unbind does not touch the destroyed data
        // set.
        m_dataSet = nullptr;
        m_source = nullptr;
        m_listener = -1;
        clear();
        break;
    default:
        break;
    }
}
