#include "store/UnitTransitions.h"

#include "store/ChangeFeed.h"
#include "store/OperationLog.h"
#include "store/RecnoChunks.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <algorithm>

namespace {

const ColumnDef &unitColumn(const QString &name)
{
    // Column names are pasted into the statement, so only columns of skltovar pass.
    const ColumnDef *c = Schema::require(QStringLiteral("skltovar")).column(name);
    if (!c || c->type == ColumnType::AutoInc)
        throw StoreError(QStringLiteral("Неизвестный столбец skltovar.%1").arg(name));
    return *c;
}

} // namespace

QString UnitTransitions::staleListRefusal()
{
    return QStringLiteral("Данные изменены другим пользователем.\rОбновите список.");
}

QVariant UnitTransitions::clearedValue(const QString &column)
{
    const ColumnDef &c = unitColumn(column);
    switch (c.type) {
    case ColumnType::Date: return QVariant(StoreDates::cleared());
    case ColumnType::Text:
    case ColumnType::Memo: return QVariant(QString());
    case ColumnType::Money: return QVariant::fromValue(Money());
    default: return QVariant(0);
    }
}

QList<qint64> UnitTransitions::apply(Store &store, const QList<qint64> &recnos, const UnitMove &move)
{
    QList<QPair<QString, QVariant>> assignments;
    if (move.to)
        assignments.append({QStringLiteral("STATE"), UnitState::letter(*move.to)});
    for (const auto &s : move.set)
        assignments.append(s);
    for (const QString &c : move.clear)
        assignments.append({c, clearedValue(c)});

    QStringList setParts;
    bool setsClient = false;
    for (int i = 0; i < assignments.size(); ++i) {
        const ColumnDef &c = unitColumn(assignments[i].first);
        setParts << QStringLiteral("%1 = :v%2").arg(c.name).arg(i);
        setsClient = setsClient || c.name.compare(QLatin1String("CLIENT_NR"), Qt::CaseInsensitive) == 0;
    }

    QList<qint64> sorted = recnos;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.isEmpty())
        return {};

    // The clients whose units move, before and after: their windows (and the own stock) are told.
    QSet<qint64> clients;
    for (const auto &a : assignments)
        if (a.first.compare(QLatin1String("CLIENT_NR"), Qt::CaseInsensitive) == 0)
            clients.insert(a.second.toLongLong());
    if (move.client)
        clients.insert(*move.client);

    const RecnoList listed(store, sorted);
    // The whole list goes in one statement; the state (and client) guard is part of it, so a unit another
    // workstation moved meanwhile is simply not among the rows changed.
    QString where = listed.condition() + QStringLiteral(" AND STATE IN (%1)").arg(move.from.placeholders());
    if (move.client)
        where += QStringLiteral(" AND CLIENT_NR = :client");
    auto bindWhere = [&](SqlQuery &q) {
        listed.bind(q);
        move.from.bind(q);
        if (move.client)
            q.bind(QStringLiteral("client"), *move.client);
    };

    Transaction tx(store);
    QList<qint64> moved;
    // A move that takes units away from a client nobody named must learn whose they were before the
    // update overwrites CLIENT_NR; every other move reads its rows from the update itself.
    const bool readFirst = setParts.isEmpty() || (setsClient && !move.client);
    if (readFirst) {
        SqlQuery select(store, QStringLiteral("SELECT RECNO, CLIENT_NR FROM skltovar WHERE ") + where);
        bindWhere(select);
        select.exec();
        while (select.next()) {
            moved << select.value(0).toLongLong();
            clients.insert(select.value(1).toLongLong());
        }
    }
    if (!setParts.isEmpty() && (!readFirst || !moved.isEmpty())) {
        if (move.requireAll && readFirst && moved.size() != sorted.size())
            throw UserError(staleListRefusal());
        SqlQuery update(store,
                        QStringLiteral("UPDATE skltovar SET %1 WHERE %2 RETURNING RECNO, CLIENT_NR")
                            .arg(setParts.join(QStringLiteral(", ")), where));
        for (int i = 0; i < assignments.size(); ++i)
            update.bindAs(QStringLiteral("v%1").arg(i), unitColumn(assignments[i].first).type,
                          assignments[i].second);
        bindWhere(update);
        update.exec();
        QList<qint64> updated;
        while (update.next()) {
            updated << update.value(0).toLongLong();
            clients.insert(update.value(1).toLongLong());
        }
        // Read before: a unit that left the guard between the two statements is a change by another
        // workstation.
        if (readFirst && updated.size() != moved.size())
            throw UserError(staleListRefusal());
        moved = updated;
    }
    std::sort(moved.begin(), moved.end());
    if (move.requireAll && moved.size() != sorted.size())
        throw UserError(staleListRefusal());
    if (!move.logText.isEmpty())
        OperationLog::appendForUnits(store, move.manager, move.logText, moved);
    if (!moved.isEmpty() && !setParts.isEmpty()) {
        store.announce(ChangeTopic::ownStock());
        for (qint64 client : clients)
            store.announce(ChangeTopic::client(client));
    }
    tx.commit();
    return moved;
}
