#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <shapefil.h>

// The stock table of the old accounting program, written with shapelib for the stock import's tests
// (link PkgConfig::SHAPELIB).
namespace Xmag2 {

// One record of the stock table as the old program exports it; numbers as their decimal text.
struct Record
{
    const char *number, *date, *supplierInvoice, *dueDate, *postav, *part, *count, *price;
    bool deleted = false;
};

inline QByteArray dos(const char *text)
{
    QStringEncoder enc("IBM866");
    return enc(QString::fromUtf8(text));
}

// Writes the table with shapelib: the used columns plus one the import does not read.
inline void writeTable(const QString &path, const QList<Record> &records, bool withFlag = true)
{
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/38");
    ASSERT_NE(h, nullptr);
    DBFAddNativeFieldType(h, "NUMBER", 'N', 6, 0);
    DBFAddNativeFieldType(h, "DATE", 'D', 8, 0);
    DBFAddNativeFieldType(h, "NISH_NAK", 'C', 10, 0);
    DBFAddNativeFieldType(h, "DATE_OPL", 'D', 8, 0);
    DBFAddNativeFieldType(h, "POSTAV", 'C', 30, 0);
    DBFAddNativeFieldType(h, "NAME_TOVAR", 'C', 22, 0);
    DBFAddNativeFieldType(h, "O_KOLICH", 'N', 10, 3);
    DBFAddNativeFieldType(h, "PI_CENAB", 'N', 12, 4);
    DBFAddNativeFieldType(h, "RABAT", 'N', 5, 2);
    if (withFlag)
        DBFAddNativeFieldType(h, "FLAG_", 'L', 1, 0);
    for (int i = 0; i < records.size(); ++i) {
        const Record &r = records[i];
        const QList<QByteArray> values{r.number, r.date, dos(r.supplierInvoice), r.dueDate, dos(r.postav),
                                       dos(r.part), r.count, r.price, "0"};
        for (int f = 0; f < values.size(); ++f) {
            QByteArray value = values[f];
            DBFWriteAttributeDirectly(h, i, f, value.data());
        }
        if (withFlag)
            DBFWriteLogicalAttribute(h, i, 9, 'F');
        if (r.deleted)
            DBFMarkRecordDeleted(h, i, 1);
    }
    DBFClose(h);
}

} // namespace Xmag2
