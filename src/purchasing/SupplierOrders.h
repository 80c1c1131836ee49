#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Store;
struct ActingUser;

struct SentOrder
{
    qint64 id = 0;    // sendorders.ID
    QString file;     // file name in the orders directory
    QString supplier; // DIRECTION
    int lines = 0;    // parts in the file
    int units = 0;    // units moved from "Z" to "W"
};

struct DispatchResult
{
    QList<SentOrder> orders; // by supplier code; empty when no unit waited in "Z"
    int units() const;
};

// The supplier order dispatch: one order file per supplier with the parts waiting in "Z", recorded in
// `sendorders`, and exactly the units written moved to "W".
class SupplierOrders
{
public:
    // Called after each file is written and before anything is committed (progress, tests).
    using Progress = std::function<void(const SentOrder &written)>;

    // The "Z" units are locked for the run; files are written under temporary names, the rows and the
    // units are committed, then the files are renamed into place. On any failure nothing moves and no
    // file is left. A unit made by another workstation during the run stays in "Z" for the next one.
    static DispatchResult dispatch(Store &store, const ActingUser &user, const QString &ordersDir,
                                   const QDateTime &now, const Progress &progress = {});

    // "0400001A.txt": the year's last two digits and the row's ID as six hexadecimal digits.
    static QString fileName(const QDate &date, qint64 id);
    // The lines of one order file (without line ends).
    static QStringList fileLines(const QString &company, const QString &userName, const QString &ic,
                                 const QString &orderId, const QString &supplier,
                                 const QList<QPair<QString, int>> &parts);

    static QString question();   // "Вы хотите выгрузить заказы поставщикам?"
    static QString noDataText(); // "Нет данных для формирования заказа."
    static QString doneText();   // "Выгрузка заказов завершена."
    static QString failedText(const QString &error);
    static QString refusedText();
};
