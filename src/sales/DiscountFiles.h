#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class Store;

// The client's discount list as a text report ("discount.txt") and as a group/discount exchange file
// ("<firm code>.ung"). Both go through the exchange file writer (Windows-1251, CR LF, the old file kept
// until the new one is complete); the writers return the file's path and throw StoreError naming the file
// when it cannot be written.
class DiscountFiles
{
public:
    static QString printoutFileName(); // "discount.txt"
    static QString writePrintout(Store &store, const QString &reportsDir, qint64 client, const QDateTime &now);

    // "<firm code in lower case>.ung"; a firm code that could leave the directory is refused.
    static QString exportFileName(Store &store);
    static QString writeExport(Store &store, const QString &reportsDir, qint64 client, const QDate &today);
};
