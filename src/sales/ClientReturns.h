#pragma once

#include "sales/GoodsIssue.h"
#include "store/IntegrityRules.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Store;
struct ActingUser;

// A line of the page "Возвраты": refund rows of one part.
struct ReturnLine
{
    qint64 orderNr = 0;
    QString note, cheque, partNumber, partName;
    QDate returned; // D_OPLATY_CL of the refund rows
    int count = 0;
};

struct ReturnResult
{
    bool done = false;          // false: the user said no, or the line has no units
    bool transport = false;     // the line was transport costs
    QList<qint64> units;        // the units taken back (reset, deleted, or the paid units refunded)
    QList<qint64> refundRows;   // new "Y" rows
    QList<qint64> stockRows;    // new "S" rows
};

// Goods a client brings back. Unpaid goods return to stock on their own row; paid goods stay sold and
// are offset by a refund row, while a new stock row takes the unit back onto the shelf. Each return is
// one transaction: every unit of the line comes back, or none does.
class ClientReturns
{
public:
    // "Возврат" on "Получено": the line's issued units back to stock, or its transport costs deleted.
    // `shownCount` is the line's count as the user saw it; a line that holds another count by then is
    // refused as changed by another workstation. Without it, the count at the question stands.
    static ReturnResult returnIssued(Store &store, const ActingUser &user, qint64 client, const QString &note,
                                     const QString &partNumber, const QDate &issued, const QDate &due,
                                     const Confirm &confirm, std::optional<int> shownCount = std::nullopt);
    // "Возврат" on "Оплочено (Нал)": the units of the cheque line.
    static ReturnResult returnCash(Store &store, const ActingUser &user, qint64 client, const QString &cheque,
                                   const QString &partNumber, const Confirm &confirm, const QDate &today);
    // "Возврат" on "Оплочено (Б/Н)": the units of the note's order line.
    static ReturnResult returnBank(Store &store, const ActingUser &user, qint64 client, const QString &note,
                                   qint64 orderNr, const QString &partNumber, const Confirm &confirm,
                                   const QDate &today);

    static QList<ReturnLine> list(Store &store, qint64 client);

    static QString alreadyReturned();
    static QString question(const QString &partNumber, const QString &partName);
    static QString transportQuestion(const QString &partNumber, const QString &partName);
};
