/*
 * Reads the salesman table through SqlQuery. userNames lists every name, and find fetches one row
 * by name. check first compares the stored PASS value with Passwords::verify and only then calls
 * find for the full row.
 */
#include "shell/Login.h"

#include "store/Passwords.h"
#include "store/SqlQuery.h"

QStringList Login::userNames(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT NAME FROM salesman ORDER BY NAME"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(QStringLiteral("NAME"));
    return names;
}

std::optional<Login::User> Login::find(Store &store, const QString &name)
{
    // An empty name returns nothing without running a query.
    if (name.isEmpty())
        return std::nullopt;
    SqlQuery q(store, QStringLiteral("SELECT NAME, FLN, LEVEL FROM salesman WHERE NAME = :name"));
    q.bind(QStringLiteral("name"), name).exec();
    if (!q.next())
        return std::nullopt;
    return User{q.text(QStringLiteral("NAME")), q.text(QStringLiteral("FLN")),
                q.text(QStringLiteral("LEVEL"))};
}

std::optional<Login::User> Login::check(Store &store, const QString &name, const QString &password)
{
    if (name.isEmpty())
        return std::nullopt;
    SqlQuery q(store, QStringLiteral("SELECT PASS FROM salesman WHERE NAME = :name"));
    q.bind(QStringLiteral("name"), name).exec();
    if (!q.next() || !Passwords::verify(q.text(QStringLiteral("PASS")), password))
        return std::nullopt;
    // A second query fetches the full row, so check and find always return the same fields.
    return find(store, name);
}
