// The plain-SQLite side of the benchmarks that set the logbook's work beside SQLite doing the same rows:
// prepared statements run once and reset, texts bound as UTF-8.
#pragma once

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

#include <cstdio>

inline sqlite3_stmt *PlainPrepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    return st;
}

inline void PlainRun(sqlite3_stmt *st)
{
    sqlite3_step(st);
    sqlite3_reset(st);
}

inline void PlainBindText(sqlite3_stmt *st, int i, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(st, i, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}
