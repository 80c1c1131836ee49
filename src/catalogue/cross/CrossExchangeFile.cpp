/*
 * Opens and builds the SQLite exchange file through named Qt SQL connections. Each instance and
 * each build call takes a distinct connection name from a process-wide counter. Every path that
 * gives up a connection closes it, drops its QSqlDatabase handle and only then calls
 * removeDatabase. The constructor locks the file exclusively and adds the indexes the import reads
 * by. build parses every line first, then writes a fresh file in one transaction and indexes it
 * afterwards.
 */
#include "catalogue/cross/CrossExchangeFile.h"

#include "catalogue/cross/ShortNumber.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Shared by the constructor and build. The counter's old value becomes the name suffix:
// dx-crossdb-0, dx-crossdb-1 and so on.
QAtomicInt exchangeConnections;

// Prefers the database's own message and falls back to the driver's when that is blank.
QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.driverText().trimmed() : t;
}

void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw StoreError(errorText(q.lastError()));
}

QSqlDatabase openFile(const QString &path, const QString &connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    // The busy timeout makes SQLite wait up to five seconds for another connection's lock before
    // an operation fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw StoreError(errorText(db.lastError()));
    return db;
}

} // namespace

CrossExchangeFile::CrossExchangeFile(const QString &path)
    : m_connection(QStringLiteral("dx-crossdb-%1").arg(exchangeConnections.fetchAndAddRelaxed(1)))
{
    // Checked before opening, because opening a missing path with SQLite would create an empty
    // database file.
    if (!QFileInfo(path).isFile())
        throw StoreError(QStringLiteral("Не найдена таблица обмена: ") + path);
    m_db = openFile(path, m_connection);
    try {
        run(m_db, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        // The first write takes the exclusive lock and keeps it until the file is closed.
        run(m_db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS I_RECNO ON \"cross\" (RECNO)"));
        // The NOCASE collation matches the import's `ORDER BY CROSSNUMBER COLLATE NOCASE` and its
        // lookups by group.
        run(m_db, QStringLiteral("CREATE INDEX IF NOT EXISTS I_CROSSNUMBER ON \"cross\" (CROSSNUMBER COLLATE NOCASE)"));
    } catch (...) {
        // Resetting m_db before removeDatabase leaves no handle still referring to the named
        // connection.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw;
    }
}

// Releases the connection in the same order as the constructor's failure path: close, drop the
// handle, remove the name.
CrossExchangeFile::~CrossExchangeFile()
{
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void CrossExchangeFile::execute(const QString &sql) { run(m_db, sql); }

// Creates no index; build adds the RECNO index after the rows are in.
void CrossExchangeFile::createTable(QSqlDatabase &db)
{
    run(db, QStringLiteral("CREATE TABLE \"cross\" (RECNO INTEGER NOT NULL, PARTNUMBER TEXT, SHORTPARTNUMBER TEXT, "
                           "CROSSNUMBER TEXT, PROCESSED BOOLEAN)"));
}

// Every line is parsed before the old file is removed, so a refused line leaves any existing file
// as it was.
int CrossExchangeFile::build(const QString &path, const QStringList &lines)
{
    struct Row { QString group, part, shortNumber; };
    QList<Row> rows;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Strips the carriage return that CRLF text leaves on each line.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        const QString group = f.value(0).trimmed();
        const QString part = f.value(1).trimmed();
        // Also refuses an empty group number. The number reported is one-based and counts blank
        // lines too.
        if (f.size() < 2 || group.isEmpty() || part.isEmpty())
            throw UserError(QStringLiteral("Строка %1: ожидается «номер группы<TAB>код товара[<TAB>короткий номер]»")
                                .arg(i + 1));
        QString shortNumber = f.value(2).trimmed();
        if (shortNumber.isEmpty())
            shortNumber = ShortNumber::reduce(part);
        rows.append({group, part, shortNumber});
    }
    // Once parsing has succeeded, the file is rebuilt from nothing.
    QFile::remove(path);
    const QString connection = QStringLiteral("dx-crossdb-%1").arg(exchangeConnections.fetchAndAddRelaxed(1));
    int n = 0;
    {
        QSqlDatabase db = openFile(path, connection);
        try {
            createTable(db);
            run(db, QStringLiteral("BEGIN"));
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO \"cross\" (RECNO, PARTNUMBER, SHORTPARTNUMBER, CROSSNUMBER, PROCESSED) "
                                     "VALUES (?, ?, ?, ?, 0)"));
            for (const Row &r : rows) {
                // RECNO runs 1..n in line order over the kept lines. The returned count equals the
                // last RECNO.
                q.bindValue(0, ++n);
                q.bindValue(1, r.part);
                q.bindValue(2, r.shortNumber);
                q.bindValue(3, r.group);
                if (!q.exec())
                    throw StoreError(errorText(q.lastError()));
            }
            run(db, QStringLiteral("COMMIT"));
            run(db, QStringLiteral("CREATE UNIQUE INDEX I_RECNO ON \"cross\" (RECNO)"));
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw;
        }
        // The handle goes out of scope at the block's end, before removeDatabase drops the
        // connection name.
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return n;
}
