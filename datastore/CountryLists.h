// The fixed lists of countries (TCountry) and US states (TState) with their codes. A user row stores its
// country and state as positions in these lists, so the order is part of the database format; the user
// page fills its choosers from them and the exports write their names and codes.
#pragma once

#include <QString>
#include <QStringList>
#include <span>

// A list of names with a code at each position: the strings are the names, Codes() the codes.
class TCodedNameList : public QStringList
{
public:
    struct Entry {
        const char *name; // UTF-8
        const char *code;
    };

    const QStringList &Codes() const { return m_codes; }

protected:
    explicit TCodedNameList(std::span<const Entry> entries);
    // "0" for a position outside the list.
    QString NameAt(int position) const;
    QString CodeAt(int position) const;
    // The first position whose code equals the given one without regard to case; -1 when none does.
    int PositionOfCode(const QString &code) const;

private:
    QStringList m_codes;
};

// 238 countries with their two-letter ISO 3166 codes; the name "Congo" is there twice ("CD" and "CG").
class TCountry : public TCodedNameList
{
public:
    static constexpr int Count = 238;

    TCountry();
    QString GetCountryCode(int position) const { return CodeAt(position); }
    QString GetCountryName(int position) const { return NameAt(position); }
    QString CodeToCountryName(const QString &code) const { return NameAt(PositionOfCode(code)); }
    int CodeToIndex(const QString &code) const { return PositionOfCode(code); }
};

// The 50 US states in the order of their postal codes (not of their names).
class TState : public TCodedNameList
{
public:
    static constexpr int Count = 50;

    TState();
    QString GetStateCode(int position) const { return CodeAt(position); }
    QString GetStateName(int position) const { return NameAt(position); }
};
