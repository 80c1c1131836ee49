#pragma once

#include "store/IntegrityRules.h"

#include <QList>
#include <QString>
#include <QStringList>

class Store;
struct ActingUser;

struct MinStockKey
{
    QString supplier;
    QString partNumber;
    QString groupCode;
};

struct MinStockRow
{
    QString supplier;
    QString partNumber;
    QString groupCode;
    QString partName;
    int minCount = 0;
    MinStockKey key() const { return {supplier, partNumber, groupCode}; }
};

struct MinStockSupplier
{
    QString code;
    QString name;
};

// A price row of the supplier a list row can be made from: its name and group.
struct MinStockPick
{
    QString partNumber;
    QString groupCode;
    QString partName;
};

struct ReplenishedPart
{
    QString partNumber;
    QString groupCode;
    QString partName;
    int ordered = 0;
    // What went to the supplier: the list's own part, or the last number of its replaced-by chain that the
    // supplier offers.
    QString orderedPart;
    QString orderedGroup;
};

// A part to order for the shop's own stock, with how many units.
struct StockOrderLine
{
    QString partNumber;
    QString groupCode;
    int count = 0;
};

struct ReplenishResult
{
    qint64 orderNr = 0;
    QList<ReplenishedPart> parts; // the parts units were ordered for, in part-number order
    QStringList warnings;         // list rows skipped because their price row is gone
    int units() const;
};

// The per-supplier list of parts the shop keeps in stock with their minimum quantities, and the run that
// orders what is missing from the supplier.
class MinimumStock
{
public:
    static constexpr int MaxCount = 32767;

    static QList<MinStockSupplier> suppliers(Store &store);                // by name
    static QList<MinStockRow> list(Store &store, const QString &supplier); // by part number
    // The supplier's live price rows of the part (the editor's choice of group).
    static QList<MinStockPick> picks(Store &store, const QString &supplier, const QString &partNumber);

    // Adds a row, or changes the minimum of the existing one. The part must be a live price row of the
    // supplier (name and group come from it), else notInPriceListText().
    static void save(Store &store, const ActingUser &user, const MinStockKey &key, int minCount);
    // Changes only the minimum of an existing row.
    static void setMinimum(Store &store, const ActingUser &user, const MinStockKey &key, int minCount);
    static bool remove(Store &store, const ActingUser &user, const MinStockKey &key, const Confirm &confirm);
    static QString deleteQuestion(const QString &partNumber, const QString &partName);

    // Orders for client 0, under one new order number, the units that bring every row of the supplier back
    // to its minimum. Own quantity: units of the supplier in "S", "P", "R", and in "W", "Z" without a
    // client, counted per part and group. One transaction: any error leaves nothing behind.
    //
    // A listed part replaced by newer numbers (a chain OLD -> ... -> NEW) is ordered as the last number of
    // its chain the supplier offers, and the units of every number of the chain count as its own quantity:
    // the old boxes and the new ones fill the same place on the shelf.
    static ReplenishResult replenish(Store &store, const ActingUser &user, const QString &supplier,
                                     const QDate &today);
    // The same order for lines chosen elsewhere (the order suggestions): the supplier's live price rows of
    // the lines, under one new order number, in one transaction. A line without a price row is skipped
    // with the warning of the run.
    static ReplenishResult orderForStock(Store &store, const ActingUser &user, const QString &supplier,
                                         const QList<StockOrderLine> &lines, const QDate &today);

    static QString notInPriceListText(); // "Указан несуществующий товар."
    static QString partNotFoundText();   // "Товар не найден!"
    static QString noSupplierText();     // "Для заказа выберите поставщика!"
    static QString doneText();
    static QString failedText(const QString &error);
    static QString notInPriceText(const QString &partNumber, const QString &partName);
    static QString countRangeText();
};
