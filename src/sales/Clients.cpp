/*
 * Reads and writes the clients table and the lookup lists the client editor offers. list and find
 * select the shared column list and turn each row into a ClientRecord through read; list sorts by
 * name in memory when asked, and locate and findByNamePrefix search such a list by typed prefix.
 * save inserts or updates in one transaction, and an update reads the old kind first and passes
 * old and new kind to FollowUps before the commit. remove checks the user's right, then asks, then
 * deletes.
 */
#include "sales/Clients.h"

#include "shell/ActingUser.h"
#include "store/IntegrityRules.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <algorithm>

namespace {

// One column list for list and find, so read always finds every column it asks for.
const QString columns = QStringLiteral(
    "ID, NAME, TYPE, CONTACTER, PHONES, FAX, ADDRESS, COD_NDS, COD_SVID, NOTES, KREDIT, SM_FLN, REGION");

ClientRecord read(const SqlQuery &q)
{
    ClientRecord c;
    c.id = q.integer(QStringLiteral("ID"));
    c.name = q.text(QStringLiteral("NAME"));
    c.type = q.text(QStringLiteral("TYPE"));
    c.contacter = q.text(QStringLiteral("CONTACTER"));
    c.phones = q.text(QStringLiteral("PHONES"));
    c.fax = q.text(QStringLiteral("FAX"));
    c.address = q.text(QStringLiteral("ADDRESS"));
    c.codNds = q.text(QStringLiteral("COD_NDS"));
    c.codSvid = q.text(QStringLiteral("COD_SVID"));
    c.notes = q.text(QStringLiteral("NOTES"));
    // A NULL KREDIT leaves kredit empty rather than 0, so an unset term stays distinct from a
    // zero-day term.
    if (!q.isNull(QStringLiteral("KREDIT")))
        c.kredit = int(q.integer(QStringLiteral("KREDIT")));
    c.manager = q.text(QStringLiteral("SM_FLN"));
    c.region = q.text(QStringLiteral("REGION"));
    return c;
}

// Name order ignores letter case (Cyrillic included) and is the same on both engines.
bool nameLess(const ClientRecord &a, const ClientRecord &b)
{
    const int c = a.name.toUpper().compare(b.name.toUpper());
    // Equal names fall back to the ID, a missing one counting as 0: two clients with the same name
    // and IDs 7 and 3 come out as 3, then 7.
    return c != 0 ? c < 0 : a.id.value_or(0) < b.id.value_or(0);
}

// Binds every UPDATE parameter except :id; the name is trimmed, as on insert.
void bindFields(SqlQuery &q, const ClientRecord &c)
{
    q.bind(QStringLiteral("name"), c.name.trimmed())
        .bind(QStringLiteral("type"), c.type)
        .bind(QStringLiteral("contacter"), c.contacter)
        .bind(QStringLiteral("phones"), c.phones)
        .bind(QStringLiteral("fax"), c.fax)
        .bind(QStringLiteral("address"), c.address)
        .bind(QStringLiteral("codNds"), c.codNds)
        .bind(QStringLiteral("codSvid"), c.codSvid)
        .bind(QStringLiteral("notes"), c.notes)
        .bind(QStringLiteral("manager"), c.manager)
        .bind(QStringLiteral("region"), c.region);
    // An empty term is bound as a NULL of type int, so KREDIT is cleared rather than left as it
    // was.
    if (c.kredit)
        q.bind(QStringLiteral("kredit"), *c.kredit);
    else
        q.bind(QStringLiteral("kredit"), QVariant(QMetaType::fromType<int>()));
}

} // namespace

const QStringList &Clients::types()
{
    static const QStringList t{QStringLiteral("Частное лицо"), QStringLiteral("СТО"), QStringLiteral("Магазин"),
                               QStringLiteral("Корпоративный"), QStringLiteral("Партнер")};
    return t;
}

QString Clients::allClients() { return QStringLiteral("Все клиенты"); }

QList<ClientRecord> Clients::list(Store &store, const QString &type, ClientOrder order)
{
    // Both an empty type and the "all clients" text mean no WHERE clause.
    const bool filtered = !type.isEmpty() && type != allClients();
    SqlQuery q(store, QStringLiteral("SELECT %1 FROM clients%2 ORDER BY ID")
                          .arg(columns, filtered ? QStringLiteral(" WHERE TYPE = :type") : QString()));
    if (filtered)
        q.bind(QStringLiteral("type"), type);
    q.exec();
    QList<ClientRecord> out;
    while (q.next())
        out << read(q);
    // ByNumber keeps the query's ID order; ByName re-sorts in memory with nameLess.
    if (order == ClientOrder::ByName)
        std::stable_sort(out.begin(), out.end(), nameLess);
    return out;
}

std::optional<ClientRecord> Clients::find(Store &store, qint64 id)
{
    SqlQuery q(store, QStringLiteral("SELECT %1 FROM clients WHERE ID = :id").arg(columns));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return std::nullopt;
    return read(q);
}

int Clients::locate(const QList<ClientRecord> &clients, const QString &typed, ClientOrder order)
{
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < clients.size(); ++i) {
        // In number order the key is the ID's decimal digits, so typing "12" hits whichever of IDs
        // 12, 120 or 1234 comes first in the list; the scan stops at the first match.
        const QString key = order == ClientOrder::ByNumber ? QString::number(clients[i].id.value_or(0))
                                                           : clients[i].name;
        if (key.startsWith(typed, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

std::optional<ClientRecord> Clients::findByNamePrefix(Store &store, const QString &typed)
{
    // Loads every client of every kind in name order, so the match is the alphabetically first
    // name with that prefix.
    const QList<ClientRecord> all = list(store);
    const int i = locate(all, typed, ClientOrder::ByName);
    if (i < 0)
        return std::nullopt;
    return all[i];
}

QString Clients::serviceRowWarning()
{
    return QStringLiteral("Не, ну вы видели? По-русски же написано:\r\"НЕ ИЗМЕНЯТЬ! СЛУЖЕБНАЯ ИНФОРМАЦИЯ!\"");
}

qint64 Clients::save(Store &store, const ActingUser &, const ClientRecord &client)
{
    // Checked before the transaction opens: any stored ID of 0 or below is refused outright.
    if (client.id && *client.id <= 0)
        throw UserError(serviceRowWarning());
    Transaction tx(store);
    qint64 id = 0;
    // No ID means a new row; the store assigns the ID and it is returned.
    if (!client.id) {
        Row row{{QStringLiteral("NAME"), client.name.trimmed()},
                {QStringLiteral("TYPE"), client.type},
                {QStringLiteral("CONTACTER"), client.contacter},
                {QStringLiteral("PHONES"), client.phones},
                {QStringLiteral("FAX"), client.fax},
                {QStringLiteral("ADDRESS"), client.address},
                {QStringLiteral("COD_NDS"), client.codNds},
                {QStringLiteral("COD_SVID"), client.codSvid},
                {QStringLiteral("NOTES"), client.notes},
                {QStringLiteral("KREDIT"), client.kredit ? QVariant(*client.kredit) : QVariant()},
                {QStringLiteral("SM_FLN"), client.manager},
                {QStringLiteral("REGION"), client.region}};
        id = RowWriter::insertReturning(store, QStringLiteral("clients"), row, QStringLiteral("ID"));
    } else {
        id = *client.id;
        SqlQuery old(store, QStringLiteral("SELECT TYPE FROM clients WHERE ID = :id"));
        old.bind(QStringLiteral("id"), id).exec();
        // The old kind must be read before the UPDATE overwrites it; a missing row is refused with
        // a message rather than left to an UPDATE that matches nothing.
        if (!old.next())
            throw UserError(QStringLiteral("Клиент №%1 не найден: возможно, его удалили на другом рабочем месте").arg(id));
        const QString oldType = old.text(QStringLiteral("TYPE"));
        SqlQuery q(store, QStringLiteral(
                              "UPDATE clients SET NAME = :name, TYPE = :type, CONTACTER = :contacter, PHONES = :phones, "
                              "FAX = :fax, ADDRESS = :address, COD_NDS = :codNds, COD_SVID = :codSvid, NOTES = :notes, "
                              "KREDIT = :kredit, SM_FLN = :manager, REGION = :region WHERE ID = :id"));
        bindFields(q, client);
        q.bind(QStringLiteral("id"), id).exec();
        // Called with the old and new kind inside the same transaction, so the commit below stores
        // the row together with whatever this call writes.
        FollowUps::clientTypeChanged(store, id, oldType, client.type);
    }
    tx.commit();
    return id;
}

bool Clients::remove(Store &store, const ActingUser &user, qint64 id, const Confirm &confirm)
{
    // The right is checked first and refused with an error; every later outcome only returns
    // false.
    if (!user.mayDeleteClient())
        throw UserError(SalesRights::clientDeleteRefused());
    const std::optional<ClientRecord> client = find(store, id);
    if (!client)
        return false;
    const std::optional<QString> question = DeleteQuestions::client(id, client->name);
    // When DeleteQuestions gives no question the user is not asked at all and nothing is deleted.
    if (!question || !confirm(*question))
        return false;
    SqlQuery q(store, QStringLiteral("DELETE FROM clients WHERE ID = :id"));
    q.bind(QStringLiteral("id"), id).exec();
    // Zero rows when the client vanished between find and the DELETE, which is reported as nothing
    // deleted.
    return q.rowsAffected() > 0;
}

QList<QPair<QString, QString>> Clients::managers(Store &store)
{
    // Each pair is (NAME, FLN), ordered by FLN and then NAME.
    SqlQuery q(store, QStringLiteral("SELECT NAME, FLN FROM salesman ORDER BY FLN, NAME"));
    q.exec();
    QList<QPair<QString, QString>> out;
    while (q.next())
        out.append({q.text(QStringLiteral("NAME")), q.text(QStringLiteral("FLN"))});
    return out;
}

QStringList Clients::regions(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT RNAME FROM region ORDER BY RNAME"));
    q.exec();
    QStringList out;
    while (q.next())
        out << q.text(QStringLiteral("RNAME"));
    return out;
}
