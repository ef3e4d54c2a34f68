// Field types, data-set states and cursor options of the ADO layer, with the class library's numbers for
// the field types (callers compare DataType() with them and FormatValue takes them).
#pragma once

#include "platform/ClassLibraryErrors.h"

enum TFieldType {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftWideString = 24,
    ftLargeint = 25,
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// Accepted for the callers' sake; every data set of this layer is a client-side copy of its rows.
enum TCursorLocation { clUseServer, clUseClient };
enum TLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

// A failure of the database or of a data-set operation; the layer reports its Message().
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

// The database file is protected by another password.
class EPasswordError : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// The database file is damaged (SQLite finds it malformed or no database at all); it was left unchanged.
class EDatabaseDamaged : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

bool IsStringType(TFieldType type);  // string, memo, wide string
bool IsIntegerType(TFieldType type); // small integer, integer, word, auto-increment, large integer
bool IsFloatType(TFieldType type);   // float, currency, BCD
bool IsDateTimeType(TFieldType type);

// The field type of a declared column type (Jet's and SQLite's type names: TEXT (100) and VARCHAR are
// strings, MEMO and LONGTEXT memos, YESNO and BIT booleans, DATETIME day numbers, COUNTER and
// AUTOINCREMENT auto-increment integers). ftUnknown for an empty declaration.
TFieldType FieldTypeFromDeclaration(const QString &declaredType, bool autoIncrement);
