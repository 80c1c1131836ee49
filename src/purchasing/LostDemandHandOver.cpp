/*
 * Moves a lost-demand line into the minimum-stock list. It first checks the viewer's level, then
 * that the line has a variant, then that the chosen supplier row belongs to that variant, and
 * finally saves the minimum under one transaction.
 */
#include "purchasing/LostDemandHandOver.h"

#include "purchasing/MinimumStock.h"
#include "sales/OrderSourcing.h"
#include "shell/ActingUser.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

namespace LostDemandHandOver {

QString notSoldByText() { return QStringLiteral("Этот товар не найден в прайсе поставщика"); }
QString nothingToOrderText() { return QStringLiteral("Номер не найден ни у одного поставщика"); }

void handOver(Store &store, const ActingUser &user, const LostDemand::Line &line, const MinStockKey &key,
              int minCount)
{
    if (!LostDemand::mayView(user.level))
        throw UserError(LostDemand::refusedText());
    if (line.crossNumber.isEmpty())
        throw UserError(nothingToOrderText());
    Transaction tx(store);
    const std::optional<SourcePriceRow> price =
        OrderSourcing::priceRow(store, key.supplier, key.partNumber, key.groupCode);
    // A missing price row and a row of another variant get the same refusal.
    if (!price || price->crossNumber != line.crossNumber)
        throw UserError(notSoldByText());
    MinimumStock::save(store, user, key, minCount);
    tx.commit();
}

} // namespace LostDemandHandOver
