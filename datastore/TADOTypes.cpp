// The field-type predicates of the ADO layer and the field type of a declared column type.
#include "datastore/TADOTypes.h"

#include <QHash>
#include <QString>

// Sorts field types into four families by fixed lists and turns a column's declared type text into
// a field type. The lists don't overlap, and ftUnknown, ftBoolean and ftBlob belong to none of
// them. Nothing is shared between calls except a constant name table.
bool IsStringType(TFieldType t)
{
    return t == ftString || t == ftMemo || t == ftWideString;
}

// ftBoolean is left out, so callers must handle it separately.
bool IsIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

bool IsFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD;
}

// FieldTypeFromDeclaration gives DATE and TIME columns ftDateTime, never ftDate or ftTime.
bool IsDateTimeType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime;
}

// Tries the auto-increment mark, then the empty declaration, then the name table, then substrings;
// the first match decides.
TFieldType FieldTypeFromDeclaration(const QString &declaredType, bool autoIncrement)
{
    QString d = declaredType.trimmed().toUpper();
    // Cuts off a length or precision: "text (100)" becomes "TEXT (100)", then "TEXT".
    int paren = d.indexOf(QLatin1Char('('));
    QString word = (paren >= 0 ? d.left(paren) : d).trimmed();
    // Stands before the empty test, so an auto-increment column without a declared type still gets
    // ftAutoInc.
    if (autoIncrement || word == QLatin1String("COUNTER") || word == QLatin1String("AUTOINCREMENT"))
        return ftAutoInc;
    if (word.isEmpty())
        return ftUnknown;
    // Built on the first call and then reused; keys must be upper case because the lookup word is.
    static const QHash<QString, TFieldType> names = {
        {QStringLiteral("TEXT"), ftString},        {QStringLiteral("VARCHAR"), ftString},
        {QStringLiteral("CHAR"), ftString},        {QStringLiteral("NVARCHAR"), ftString},
        {QStringLiteral("NCHAR"), ftString},       {QStringLiteral("STRING"), ftString},
        {QStringLiteral("CHARACTER"), ftString},   {QStringLiteral("MEMO"), ftMemo},
        {QStringLiteral("LONGTEXT"), ftMemo},      {QStringLiteral("LONGCHAR"), ftMemo},
        {QStringLiteral("NOTE"), ftMemo},          {QStringLiteral("CLOB"), ftMemo},
        {QStringLiteral("NTEXT"), ftMemo},         {QStringLiteral("INTEGER"), ftInteger},
        {QStringLiteral("INT"), ftInteger},        {QStringLiteral("LONG"), ftInteger},
        {QStringLiteral("INTEGER4"), ftInteger},   {QStringLiteral("SMALLINT"), ftSmallint},
        {QStringLiteral("SHORT"), ftSmallint},     {QStringLiteral("INTEGER2"), ftSmallint},
        {QStringLiteral("BYTE"), ftWord},          {QStringLiteral("TINYINT"), ftWord},
        {QStringLiteral("BIGINT"), ftLargeint},    {QStringLiteral("BIT"), ftBoolean},
        {QStringLiteral("YESNO"), ftBoolean},      {QStringLiteral("BOOLEAN"), ftBoolean},
        {QStringLiteral("BOOL"), ftBoolean},       {QStringLiteral("LOGICAL"), ftBoolean},
        {QStringLiteral("DOUBLE"), ftFloat},       {QStringLiteral("FLOAT"), ftFloat},
        {QStringLiteral("REAL"), ftFloat},         {QStringLiteral("SINGLE"), ftFloat},
        {QStringLiteral("NUMBER"), ftFloat},       {QStringLiteral("CURRENCY"), ftBCD},
        {QStringLiteral("MONEY"), ftBCD},          {QStringLiteral("DECIMAL"), ftBCD},
        {QStringLiteral("NUMERIC"), ftBCD},        {QStringLiteral("DATETIME"), ftDateTime},
        {QStringLiteral("DATE"), ftDateTime},      {QStringLiteral("TIME"), ftDateTime},
        {QStringLiteral("TIMESTAMP"), ftDateTime}, {QStringLiteral("BLOB"), ftBlob},
        {QStringLiteral("LONGBINARY"), ftBlob},    {QStringLiteral("BINARY"), ftBlob},
        {QStringLiteral("IMAGE"), ftBlob},         {QStringLiteral("OLEOBJECT"), ftBlob},
    };
    // Only the first word is looked up, so "DOUBLE PRECISION" is found as DOUBLE and gives
    // ftFloat.
    QString first = word.section(QLatin1Char(' '), 0, 0);
    auto it = names.find(first);
    if (it != names.end())
        return *it;
    // SQLite's affinity rules for any other name.
    if (d.contains(QLatin1String("INT")))
        return ftInteger;
    // Reached only without "INT" in the name: "CHARINT" is already ftInteger, while "VARYING
    // CHARACTER(20)" gives ftString here.
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) ||
        d.contains(QLatin1String("TEXT")))
        return ftString;
    if (d.contains(QLatin1String("BLOB")))
        return ftBlob;
    // Any remaining name is read as a number.
    return ftFloat;
}
