#pragma once

#include <QMap>
#include <QString>
#include <functional>

class Store;

struct OpeningResult
{
    // Highest cross-reference number in `cross` as an integer; 0 when `cross` is empty, so the first
    // number given out is 1.
    qint64 highestCrossNumber = 0;
    // Label of each price warehouse column ("WH0" ... "WH8") that has a warehouse row: its city name.
    // Columns without a warehouse keep their own name.
    QMap<QString, QString> warehouseLabels;
};

// Opens the store the way every program start does: schema migrations, then the tables in their fixed
// order with a progress text before each, every missing index created, `cross` and `price` rebuilt from a
// backup copy of their rows when their primary index is gone. Nothing here scans a whole table unless a
// repair is needed.
class StoreOpening
{
public:
    using Progress = std::function<void(const QString &text)>;

    // Throws StoreError whose message is the opening error text followed by the engine's message.
    static OpeningResult open(Store &store, const Progress &progress = {});

    static QString failurePrefix();
    // The progress texts in the order the steps run.
    static QStringList stepTexts();
    static QString warehouseLabel(const OpeningResult &result, const QString &column);
};
