/*
 * Shared helpers for exchange tests: converting text to Windows-1251, writing and reading whole
 * files, and inserting cross and group rows.
 */
#pragma once

#include "support/TestStore.h"

#include "store/RowWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

// Writes text given in UTF-8 as a Windows-1251 file, as suppliers send them.
inline QByteArray cp1251(const QString &text)
{
    QStringEncoder enc("windows-1251");
    return enc(text);
}

// The open result is not checked; the path is returned either way so calls can be nested in
// expressions.
inline QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// A UNI file from lines (joined with CR LF, the last one ended too).
inline QString writeUni(const QString &path, const QStringList &lines)
{
    // Lines are joined with CR LF and one more is appended, so {"a", "b"} gives a, CR LF, b, CR
    // LF.
    return writeBytes(path, cp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    // If the file cannot be opened, the result is empty bytes.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline void addCross(Store &s, const QString &part, const QString &shortNumber, const QString &cross)
{
    RowWriter::insert(s, QStringLiteral("cross"),
                      {{QStringLiteral("PARTNUMBER"), part},
                       {QStringLiteral("SHORTPARTNUMBER"), shortNumber},
                       {QStringLiteral("CROSSNUMBER"), cross}});
}

inline void addGroup(Store &s, const QString &code, const QString &supplier, int discount,
                     const QString &name = QStringLiteral("Фильтры"))
{
    RowWriter::insert(s, QStringLiteral("groups"),
                      {{QStringLiteral("CODE"), code}, {QStringLiteral("SUPPLIER"), supplier},
                       {QStringLiteral("NAME"), name}, {QStringLiteral("DISCOUNT"), discount}});
}
