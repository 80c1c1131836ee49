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
    for (int i = 0; i < assignments.size(); ++i) {
        const ColumnDef &c = unitColumn(assignments[i].first);
        setParts << QStringLiteral("%1 = :v%2").arg(c.name).arg(i);
    }

    QList<qint64> sorted = recnos;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    QList<qint64> moved;
    // The clients whose units move, before and after: their windows (and the own stock) are told.
    QSet<qint64> clients;
    for (const auto &a : assignments)
        if (a.first.compare(QLatin1String("CLIENT_NR"), Qt::CaseInsensitive) == 0)
            clients.insert(a.second.toLongLong());
    const QString states = QStringLiteral(" AND STATE IN (%1)").arg(move.from.placeholders());
    Transaction tx(store);
    for (const RecnoChunks::Chunk &listed : RecnoChunks(sorted)) {
        QString where = listed.condition() + states;
        if (move.client)
            where += QStringLiteral(" AND CLIENT_NR = :client");
        SqlQuery select(store, QStringLiteral("SELECT RECNO, CLIENT_NR FROM skltovar WHERE ") + where
                                   + QStringLiteral(" ORDER BY RECNO"));
        listed.bind(select);
        move.from.bind(select);
        if (move.client)
            select.bind(QStringLiteral("client"), *move.client);
        select.exec();
        QList<qint64> chunk;
        while (select.next()) {
            chunk << select.value(0).toLongLong();
            clients.insert(select.value(1).toLongLong());
        }
        if (chunk.isEmpty() || setParts.isEmpty()) {
            moved += chunk;
            continue;
        }
        // The guard is repeated: on PostgreSQL another workstation may move a unit between the two
        // statements, and the update must not take it over.
        const RecnoChunks::Chunk found(chunk);
        QString guard = found.condition() + states;
        if (move.client)
            guard += QStringLiteral(" AND CLIENT_NR = :client");
        SqlQuery update(store, QStringLiteral("UPDATE skltovar SET %1 WHERE %2")
                                   .arg(setParts.join(QStringLiteral(", ")), guard));
        for (int i = 0; i < assignments.size(); ++i)
            update.bindAs(QStringLiteral("v%1").arg(i), unitColumn(assignments[i].first).type,
                          assignments[i].second);
        found.bind(update);
        move.from.bind(update);
        if (move.client)
            update.bind(QStringLiteral("client"), *move.client);
        update.exec();
        if (update.rowsAffected() != chunk.size())
            throw UserError(staleListRefusal());
        moved += chunk;
    }
    if (move.requireAll && moved.size() != sorted.size())
        throw UserError(staleListRefusal());
    if (!move.logText.isEmpty())
        for (qint64 recno : moved)
            OperationLog::append(store, move.manager, move.logText, recno);
    if (!moved.isEmpty() && !setParts.isEmpty()) {
        store.announce(ChangeTopic::ownStock());
        for (qint64 client : clients)
            store.announce(ChangeTopic::client(client));
    }
    tx.commit();
    return moved;
}
