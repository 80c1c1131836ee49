#include "catalogue/cross/CrossRows.h"

#include "store/SqlQuery.h"
#include "store/Store.h"

QList<CrossRow> CrossRows::ofNumber(Store &store, const QString &crossNumber)
{
    QList<CrossRow> out;
    SqlQuery q(store, QStringLiteral("SELECT PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER FROM \"cross\" WHERE CROSSNUMBER = :c "
                                     "ORDER BY CROSSNUMBER, PARTNUMBER"));
    q.bind(QStringLiteral("c"), crossNumber).exec();
    while (q.next())
        out.append({q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("SHORTPARTNUMBER")),
                    q.text(QStringLiteral("CROSSNUMBER"))});
    return out;
}

void CrossRows::insert(Store &store, const CrossRow &row)
{
    SqlQuery(store, QStringLiteral("INSERT INTO \"cross\" (PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER) VALUES (:p, :s, :c)"))
        .bind(QStringLiteral("p"), row.partNumber)
        .bind(QStringLiteral("s"), row.shortNumber)
        .bind(QStringLiteral("c"), row.crossNumber)
        .exec();
}

void CrossRows::update(Store &store, const QString &key, const CrossRow &row)
{
    SqlQuery(store, QStringLiteral("UPDATE \"cross\" SET PARTNUMBER = :p, SHORTPARTNUMBER = :s, CROSSNUMBER = :c WHERE PARTNUMBER = :k"))
        .bind(QStringLiteral("p"), row.partNumber)
        .bind(QStringLiteral("s"), row.shortNumber)
        .bind(QStringLiteral("c"), row.crossNumber)
        .bind(QStringLiteral("k"), key)
        .exec();
}

void CrossRows::remove(Store &store, const QString &partNumber)
{
    SqlQuery(store, QStringLiteral("DELETE FROM \"cross\" WHERE PARTNUMBER = :p")).bind(QStringLiteral("p"), partNumber).exec();
}
