#include "store/Store.h"

#include "store/ChangeFeed.h"
#include "store/RestoreFence.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>
#include <sqlite3.h>

namespace {

QAtomicInt connectionCounter;

QString engineMessage(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    return Store::describeError(text);
}

// Upper-cases every letter, Cyrillic included; SQLite's built-in upper() folds ASCII only.
void sqliteUpper(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    const QByteArray folded = QString::fromUtf8(bytes, n).toUpper().toUtf8();
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

Store::Store(StoreConfig config)
    : m_config(std::move(config))
    , m_dialect(m_config.engine)
    , m_connectionName(QStringLiteral("detalix-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Store::~Store()
{
    close();
}

bool Store::isOpen() const { return m_db.isValid() && m_db.isOpen(); }

void Store::open()
{
    if (isOpen())
        return;
    // Held until the connection has read the store: from then on a restore sees it and refuses.
    std::optional<RestoreFence> fence;
    if (m_config.engine == Engine::Sqlite) {
        if (!m_config.create && !QFileInfo::exists(m_config.sqliteFile))
            throw StoreError(QStringLiteral("По указанному пути не найдена БД:\r")
                             + QFileInfo(m_config.sqliteFile).absolutePath());
        if (m_config.sqliteFile != QLatin1String(":memory:"))
            fence.emplace(m_config.sqliteFile, RestoreFence::Side::Opening, 30000);
        // Memory statistics take a global lock on every allocation of the engine; nothing here reads them.
        // Only possible before the engine's first use, so later calls are refused and change nothing.
        static const int memoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        Q_UNUSED(memoryStatistics);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_db.setDatabaseName(m_config.sqliteFile);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        m_db.setConnectOptions(m_config.pgConnection);
    }
    m_db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!m_db.open()) {
        const QString message = engineMessage(m_db.lastError());
        close();
        throw StoreError(message);
    }
    try {
        if (m_config.engine == Engine::Sqlite)
            configureSqlite();
        else
            configurePostgres();
    } catch (...) {
        close();
        throw;
    }
}

void Store::configureSqlite()
{
    // Pages of 16 KB keep the big indexes (cross, price) shallow: a price list import runs about a quarter
    // faster than with the engine's 4 KB. Only a new, empty file takes it (before WAL mode is set); an
    // existing store keeps the page size it was made with.
    if (m_config.create && QFileInfo(m_config.sqliteFile).size() == 0)
        execute(QStringLiteral("PRAGMA page_size=16384"));
    // A file that is not a database fails on its first read, which is this one.
    execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
    if (sqlite3 *db = sqliteHandle())
        registerSqliteFunctions(db);
}

sqlite3 *Store::sqliteHandle()
{
    if (m_config.engine != Engine::Sqlite || !isOpen())
        return nullptr;
    QVariant handle = m_db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 **>(handle.data());
    return nullptr;
}

void Store::registerSqliteFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "dx_upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &sqliteUpper, nullptr,
                               nullptr, nullptr);
}

void Store::configurePostgres()
{
    execute(QStringLiteral("SET client_min_messages TO warning"));
    // Prefix searches are ranges over the code-point order and case folding must cover Cyrillic: both
    // hold only in a database created with a C collation and a UTF-8 character classification.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT datcollate, datctype FROM pg_database WHERE datname = current_database()"))
        || !q.next())
        throw StoreError(engineMessage(q.lastError()));
    const QString collate = q.value(0).toString(), ctype = q.value(1).toString();
    QSqlQuery schema(m_db);
    if (!schema.exec(QStringLiteral("SELECT current_schema()")) || !schema.next())
        throw StoreError(engineMessage(schema.lastError()));
    m_changeChannel = ChangeFeed::channelOf(schema.value(0).toString());
    const bool codePointOrder = collate == QLatin1String("C") || collate == QLatin1String("POSIX")
        || collate.startsWith(QLatin1String("C."), Qt::CaseInsensitive);
    const bool unicodeCase = ctype.contains(QLatin1String("utf"), Qt::CaseInsensitive);
    if (!codePointOrder || !unicodeCase)
        throw StoreError(QStringLiteral("База данных PostgreSQL создана с LC_COLLATE=%1, LC_CTYPE=%2; "
                                        "нужны LC_COLLATE=C.UTF-8 и LC_CTYPE=C.UTF-8 "
                                        "(createdb --template=template0 --locale=C.UTF-8 ИМЯ)")
                             .arg(collate, ctype));
}

void Store::close()
{
    if (m_db.isValid()) {
        if (m_db.isOpen())
            m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_depth = 0;
    m_announced.clear();
    m_changeChannel.clear();
}

void Store::execute(const QString &sql)
{
    QSqlQuery q(m_db);
    ++m_statements;
    if (!q.exec(sql))
        throw StoreError(engineMessage(q.lastError()));
}

void Store::begin()
{
    if (m_depth == 0)
        execute(m_config.engine == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    else
        execute(QStringLiteral("SAVEPOINT dx_sp%1").arg(m_depth));
    ++m_depth;
}

void Store::commit()
{
    if (m_depth <= 0)
        throw StoreError(QStringLiteral("Нет открытой транзакции"));
    if (m_depth == 1) {
        const QSet<QString> topics = m_announced;
        sendAnnouncements();
        execute(QStringLiteral("COMMIT"));
        --m_depth;
        tellListeners(topics);
        return;
    }
    execute(QStringLiteral("RELEASE SAVEPOINT dx_sp%1").arg(m_depth - 1));
    --m_depth;
}

void Store::rollback()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        m_announced.clear();
        execute(QStringLiteral("ROLLBACK"));
    } else {
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT dx_sp%1").arg(m_depth));
    }
}

void Store::announce(const QString &topic)
{
    m_announced.insert(topic);
    if (m_depth == 0) {
        sendAnnouncements();
        tellListeners({topic});
    }
}

int Store::addCommitListener(CommitListener listener)
{
    m_listeners.emplace(++m_nextListener, std::move(listener));
    return m_nextListener;
}

void Store::removeCommitListener(int id) { m_listeners.erase(id); }

void Store::tellListeners(const QSet<QString> &topics)
{
    if (topics.isEmpty())
        return;
    // A copy: a listener may remove itself.
    const auto listeners = m_listeners;
    for (const auto &[id, listener] : listeners)
        listener(topics);
}

void Store::sendAnnouncements()
{
    // SQLite has no notifications: the listeners see the commit itself (ChangeFeed).
    if (m_config.engine == Engine::Sqlite || m_announced.isEmpty()) {
        m_announced.clear();
        return;
    }
    // Notifications of a transaction reach the listeners at its commit, not before, and never if it fails.
    // All its topics travel in one notification: one statement, and one wake-up for each listener.
    const QSet<QString> topics = std::exchange(m_announced, {});
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT pg_notify(:channel, :topics)"));
    q.bindValue(QStringLiteral(":channel"), m_changeChannel);
    q.bindValue(QStringLiteral(":topics"), ChangeFeed::payloadOf(topics));
    ++m_statements;
    if (!q.exec())
        throw StoreError(engineMessage(q.lastError()));
}

QString Store::describeError(const QString &engineText)
{
    // Constraint names are dx<kind>_<table>_<column>; see Dialect::columnDdl.
    static const QRegularExpression constraint(QStringLiteral("dx([wr])_([a-z]+)_([a-z0-9_]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sqliteNotNull(QStringLiteral("NOT NULL constraint failed: (\\w+)\\.(\\w+)"));
    static const QRegularExpression pgNotNull(
        QStringLiteral("null value in column \"(\\w+)\" of relation \"(\\w+)\""));

    auto describe = [](const QString &table, const QString &column, const QString &what) {
        const TableDef *t = Schema::table(table);
        const ColumnDef *c = t ? t->column(column) : nullptr;
        const QString tableName = t ? t->name : table;
        const QString columnName = c ? c->name : column;
        QString text = what;
        text.replace(QLatin1String("%T"), tableName).replace(QLatin1String("%C"), columnName);
        if (c) {
            text.replace(QLatin1String("%W"), QString::number(c->width));
            text.replace(QLatin1String("%MIN"), QString::number(c->minValue));
            text.replace(QLatin1String("%MAX"), QString::number(c->maxValue));
        }
        return text;
    };

    auto m = constraint.match(engineText);
    if (m.hasMatch()) {
        if (m.captured(1).toLower() == QLatin1String("w"))
            return describe(m.captured(2), m.captured(3),
                            QStringLiteral("Слишком длинное значение: таблица %T, столбец %C "
                                           "(не более %W символов)"));
        return describe(m.captured(2), m.captured(3),
                        QStringLiteral("Значение вне допустимого диапазона: таблица %T, столбец %C "
                                       "(от %MIN до %MAX)"));
    }
    m = sqliteNotNull.match(engineText);
    if (m.hasMatch())
        return describe(m.captured(1), m.captured(2),
                        QStringLiteral("Не заполнено обязательное значение: таблица %T, столбец %C"));
    m = pgNotNull.match(engineText);
    if (m.hasMatch())
        return describe(m.captured(2), m.captured(1),
                        QStringLiteral("Не заполнено обязательное значение: таблица %T, столбец %C"));
    return engineText;
}
