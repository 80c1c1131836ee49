/*
 * Creates a PostgreSQL role and database for a new store, then initializes the store as that role.
 * run() first validates the names. An administrative Qt SQL connection checks rights and absence,
 * creates the role with a SCRAM verifier computed locally, and creates and locks down the
 * database. A second admin connection, into the new database, creates the role's schema. A Store
 * opened with the role's own credentials is then initialized, and the result carries a
 * password-free connection string and a .pgpass line.
 */
#include "upkeep/ServerSetup.h"

#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreSetup.h"

#include <QAtomicInt>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <libpq-fe.h>

namespace {

// Atomic fetch-and-add gives each AdminConnection a distinct Qt connection name, even across
// threads.
QAtomicInt connectionCounter;

// The names go into statements as identifiers; anything beyond plain lower-case identifiers is refused
// rather than quoted, since the same names end up in connection strings, .pgpass and shell lines.
void requireIdentifier(const QString &name, const QString &what)
{
    // At most 63 characters, PostgreSQL's identifier length; e.g. shop_1 passes, while Shop and
    // 1shop are refused.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch())
        throw UserError(
            QStringLiteral("%1 \"%2\": допустимы строчные латинские буквы, цифры и _ (не с цифры)")
                .arg(what, name));
}

QMap<QString, QString> parseConnection(const QString &connection)
{
    char *error = nullptr;
    // Parses the string with libpq's own rules. On failure libpq's message is quoted and then
    // freed with PQfreemem.
    PQconninfoOption *options = PQconninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw UserError(QStringLiteral("Неверная строка подключения: %1").arg(message));
    }
    QMap<QString, QString> values;
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (o->val && *o->val)
            values.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return values;
}

QString quoteValue(const QString &value)
{
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9_./-]+$"));
    // Values of plain characters stay bare. Anything else, including an empty value, is escaped
    // and quoted as libpq expects.
    if (bare.match(value).hasMatch())
        return value;
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString joinConnection(const QMap<QString, QString> &values)
{
    QStringList parts;
    // QMap iterates sorted by key, so the rebuilt string lists options in key order.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + quoteValue(it.value());
    return parts.join(QLatin1Char(' '));
}

QString pgpassField(QString value)
{
    // Escapes a .pgpass field, where ':' separates fields. Backslashes go first so that the ones
    // added before ':' are not doubled.
    return value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char(':'), QStringLiteral("\\:"));
}

// The administrative connection: plain Qt SQL rather than a Store, since the maintenance database it
// reaches need not have the locale a store requires.
class AdminConnection
{
public:
    explicit AdminConnection(const QString &connection)
        : m_name(QStringLiteral("detalix-server-setup-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        // The whole libpq string is handed to the QPSQL driver as connect options.
        m_db.setConnectOptions(connection);
        if (!m_db.open())
            throw StoreError(m_db.lastError().text());
        // Stops notices below warning level from reaching this connection.
        exec(QStringLiteral("SET client_min_messages TO warning"));
    }
    ~AdminConnection()
    {
        m_db.close();
        // The member copy of the QSqlDatabase is released before removeDatabase, which Qt
        // otherwise reports as a connection still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    AdminConnection(const AdminConnection &) = delete;
    AdminConnection &operator=(const AdminConnection &) = delete;

    void exec(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            throw StoreError(q.lastError().databaseText().trimmed());
    }

    // Binds values positionally to '?' placeholders. It returns an invalid QVariant when there is
    // no row, which run() reads as "does not exist".
    QVariant value(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(m_db);
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        if (!q.exec())
            throw StoreError(q.lastError().databaseText().trimmed());
        return q.next() ? q.value(0) : QVariant();
    }

    // The SCRAM verifier of the password, computed here so the password itself never reaches the server
    // (nor its statement log).
    QString verifier(const QString &role, const QString &password)
    {
        const QVariant handle = m_db.driver()->handle();
        // The driver registers the handle under the struct's own name in some Qt versions.
        if (!handle.isValid()
            || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
            throw StoreError(QStringLiteral("Нет соединения с сервером PostgreSQL (%1)")
                                 .arg(QString::fromLatin1(handle.typeName())));
        // The raw PGconn is taken out of the Qt driver's handle to call libpq directly.
        PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
        char *encrypted = PQencryptPasswordConn(conn, password.toUtf8().constData(),
                                                role.toUtf8().constData(), "scram-sha-256");
        if (!encrypted)
            throw StoreError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        const QString result = QString::fromUtf8(encrypted);
        PQfreemem(encrypted);
        return result;
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace

ServerSetupResult ServerSetup::run(const ServerSetupRequest &request)
{
    requireIdentifier(request.database, QStringLiteral("Имя базы данных"));
    requireIdentifier(request.role, QStringLiteral("Имя роли"));
    // postgres and any pg_ name pass the identifier pattern but are reserved, so they are refused
    // here.
    if (request.role == QLatin1String("postgres") || request.role.startsWith(QLatin1String("pg_")))
        throw UserError(QStringLiteral("Имя роли \"%1\" зарезервировано сервером").arg(request.role));
    if (request.rolePassword.isEmpty())
        throw UserError(QStringLiteral("Задайте пароль роли: DETALIX_ROLE_PASSWORD или ввод"));
    // Parsed first, so a malformed string fails before any connection opens; the parts are reused
    // for the later connections.
    const QMap<QString, QString> admin = parseConnection(request.adminConnection);

    {
        AdminConnection a(request.adminConnection);
        const bool superuser =
            a.value(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")).toBool();
        if (!superuser) {
            // Without superuser, both CREATEDB and CREATEROLE are needed; the query returns them
            // as one boolean.
            const QVariant rights =
                a.value(QStringLiteral("SELECT rolcreatedb AND rolcreaterole FROM pg_roles "
                                       "WHERE rolname = current_user"));
            if (!rights.toBool())
                throw UserError(
                    QStringLiteral("Роль подключения должна быть суперпользователем или иметь права "
                                   "CREATEDB и CREATEROLE"));
        }
        // The database and the role are both checked for existence before anything is created.
        if (a.value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {request.database})
                .isValid())
            throw UserError(QStringLiteral("База данных %1 уже существует").arg(request.database));
        if (a.value(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {request.role}).isValid())
            throw UserError(QStringLiteral("Роль %1 уже существует").arg(request.role));

        const QString verifier = a.verifier(request.role, request.rolePassword);
        // The verifier is a quoted literal: it holds only base64, '$', ':' and '-', and a quote is doubled
        // anyway.
        QString literal = verifier;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        a.exec(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION "
                              "PASSWORD '%2'")
                   .arg(request.role, literal));
        // A role that only has CREATEROLE must be a member of the new role to hand it a schema.
        if (!superuser)
            a.exec(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(request.role));
        // template0 with UTF8 and C.UTF-8 collation and character type, the locale a store
        // requires.
        a.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' "
                              "LC_CTYPE 'C.UTF-8'")
                   .arg(request.database));
        // PUBLIC loses its default CONNECT and TEMPORARY, so only the new role and superusers can
        // use the database.
        a.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(request.database));
        a.exec(QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2")
                   .arg(request.database, request.role));
    }

    // The same server and admin credentials, now inside the new database, because a schema is
    // created in whichever database the connection reaches.
    QMap<QString, QString> inShop = admin;
    inShop.insert(QStringLiteral("dbname"), request.database);
    {
        AdminConnection a(joinConnection(inShop));
        // The role's own schema comes first on its default search path ("$user", public), so the store
        // lands there without any setting on the workstations.
        a.exec(QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(request.role));
        // Other roles can no longer create objects in this database's public schema.
        a.exec(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
    }

    // Workstations get the admin string with password and passfile removed and the new role as
    // user, so they must supply the password themselves, e.g. through .pgpass.
    QMap<QString, QString> workstation = admin;
    workstation.remove(QStringLiteral("password"));
    workstation.remove(QStringLiteral("passfile"));
    workstation.insert(QStringLiteral("dbname"), request.database);
    workstation.insert(QStringLiteral("user"), request.role);
    // The store is created by the role itself, so every table is its own; the password stays in memory.
    QMap<QString, QString> asRole = workstation;
    asRole.insert(QStringLiteral("password"), request.rolePassword);
    {
        StoreConfig config;
        config.engine = Engine::Postgres;
        config.pgConnection = joinConnection(asRole);
        Store store(config);
        store.open();
        StoreSetup::initialize(store, request.adminPassword);
    }

    ServerSetupResult r;
    r.workstationConnection = joinConnection(workstation);
    // Missing host and port fall back to localhost and 5432. Database and role need no escaping,
    // since requireIdentifier let through only lower-case letters, digits and _.
    const QString host = workstation.value(QStringLiteral("host"), QStringLiteral("localhost"));
    // The last field is fixed text, so the role's password never appears in the result.
    r.pgpassLine =
        QStringLiteral("%1:%2:%3:%4:ПАРОЛЬ")
            .arg(pgpassField(host), workstation.value(QStringLiteral("port"), QStringLiteral("5432")),
                 request.database, request.role);
    return r;
}
