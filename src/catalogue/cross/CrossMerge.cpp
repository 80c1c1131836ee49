/*
 * Merges cross-reference groups into the first number of a list. The other numbers are checked
 * against vetoes, recorded in history and have their vetoes moved, then are rewritten to the
 * survivor in `cross`, `price`, `prihtovar` and `skltovar`. All of this runs under one Transaction
 * that commits only after the last stage.
 */
#include "catalogue/cross/CrossMerge.h"

#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/CrossNumbers.h"
#include "catalogue/cross/CrossVetoes.h"
#include "store/RetiredCross.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

QString CrossMerge::onlyOneSelectedMessage()
{
    return QStringLiteral("Выбран только один вариант замены.\rЧто с чем Вы собираетесь объединять?");
}

QString CrossMerge::merge(Store &store, const QStringList &numbers, const std::function<void(const QString &)> &waitText,
                          const QString &user)
{
    if (numbers.size() < 2)
        throw UserError(onlyOneSelectedMessage());
    // Repeats, copies of the survivor and the retired number are dropped: {A, B, A, retired, C, B}
    // gives survivor A and others {B, C}. If nothing but the survivor remains, the stages still
    // report their texts but update nothing.
    const QString survivor = numbers.first();
    QStringList others;
    for (int i = 1; i < numbers.size(); ++i)
        if (numbers[i] != survivor && numbers[i] != RetiredCross::number() && !others.contains(numbers[i]))
            others << numbers[i];
    // The `cross` stage has no wait text; its table name is quoted because CROSS is an SQL
    // keyword.
    const struct { const char *table; const char *text; } stages[] = {
        {"\"cross\"", nullptr},
        {"price", "Изменение кроссов в прайсах..."},
        {"prihtovar", "Изменение кроссов в приходе..."},
        {"skltovar", "Изменение кроссов на складе..."},
    };
    Transaction tx(store);
    CrossVetoes::checkMerge(store, QStringList(others) << survivor);
    for (const QString &o : others)
        CrossHistory::recordMerge(store, o, survivor, user);
    CrossVetoes::followMerge(store, others, survivor);
    for (const auto &s : stages) {
        if (s.text && waitText)
            waitText(QString::fromUtf8(s.text));
        // Prepared once per table and rebound for each merged-away number.
        SqlQuery q(store, QStringLiteral("UPDATE %1 SET CROSSNUMBER = :m WHERE CROSSNUMBER = :o").arg(QLatin1String(s.table)));
        for (const QString &o : others)
            q.bind(QStringLiteral("m"), survivor).bind(QStringLiteral("o"), o).exec();
    }
    tx.commit();
    return survivor;
}
