// A drop-down list bound to a data set, as the class library's data-bound lookup combo: it lists the list
// field of every row and stands for the key field's value of the chosen row. The list follows the data
// set (re-queries, inserts) without moving the data set's current row.
#pragma once

#include <QComboBox>
#include <QVariant>

class TDataSource;
class TADODataSet;
enum class TDataEvent;

class TDBLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TDBLookupCombo(QWidget *parent = nullptr);
    ~TDBLookupCombo() override;

    // Binds the list to the source's data set; null unbinds it and empties the list.
    void SetListSource(TDataSource *source, const QString &keyField, const QString &listField);
    TDataSource *ListSource() const { return m_source; }

    // The key of the chosen row; a null value when none is chosen.
    QVariant KeyValue() const;
    // Chooses the row with that key; none when no row has it.
    void SetKeyValue(const QVariant &key);

private:
    void Unbind();
    void Reload();
    void OnDataEvent(TDataEvent event);

    TDataSource *m_source = nullptr;
    TADODataSet *m_dataSet = nullptr;
    int m_listener = -1;
    bool m_reloading = false; // the walk's own notifications do not reload again
    QString m_keyField;
    QString m_listField;
};
