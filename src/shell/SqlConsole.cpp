/*
 * Runs one administrator statement at a time on a store connection of its own, and exports a
 * statement's rows to a text file. prepare() rewrites the typed text and refuses a second
 * statement or a transaction or file command. A Cursor built on the Connection opens a BEGIN
 * frame, then runs the statement directly or, on PostgreSQL, as a declared cursor read in pages. A
 * result with columns can stay open in m_cursor for fetch() until close() or the next run commits
 * it; other statements commit at once. An error rolls the frame back. The Connection's shared bool
 * tells the SQLite authorizer when frame statements are passing.
 */
#include "shell/SqlConsole.h"

#include "files/ExchangeFileWriter.h"
#include "shell/UserLevel.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace {

// Rows per PostgreSQL FETCH and per export page; on PostgreSQL, a FETCH that returns fewer rows
// than this marks the end of the cursor.
constexpr int PageRows = 256;

// Commands the console never runs: its own transaction frames every run, and ATTACH, DETACH and VACUUM
// write files wherever the statement says.
const QStringList &refusedCommands()
{
    // Compared with the upper-cased first keyword of the statement that prepare() produces, so
    // every entry is kept in upper case.
    static const QStringList words{QStringLiteral("BEGIN"),   QStringLiteral("COMMIT"),  QStringLiteral("END"),
                                   QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
                                   QStringLiteral("START"),   QStringLiteral("ABORT"),   QStringLiteral("ATTACH"),
                                   QStringLiteral("DETACH"),  QStringLiteral("VACUUM")};
    return words;
}

// Letters, digits, '_' and '$' make up a keyword or a name: the first keyword ends at the first
// other character, and ".db" is dropped only when it ends a word.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

sqlite3 *sqliteHandle(Store &store) { return store.sqliteHandle(); }

// The first word of the statement's text, skipping blanks, comments and opening brackets.
QString firstKeyword(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            // A lone CR ends the comment on PostgreSQL: a command hidden behind one is still found.
            while (i < sql.size() && sql[i] != QLatin1Char('\n') && sql[i] != QLatin1Char('\r'))
                ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment takes the rest of the text, which leaves an empty keyword.
            i = end < 0 ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    // The word ends at the first character that is not a word character, so "select*" gives
    // "SELECT".
    while (j < sql.size() && isWordChar(sql[j]))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

bool yieldsRowsByKeyword(const QString &sql)
{
    // Decides only whether PostgreSQL wraps the statement in a cursor; any other statement runs
    // directly and its rows, if any, come from the plain query.
    const QString w = firstKeyword(sql);
    return w == QLatin1String("SELECT") || w == QLatin1String("WITH") || w == QLatin1String("VALUES")
        || w == QLatin1String("TABLE");
}

} // namespace

// The authorizer of the console's SQLite connection: the engine itself refuses transaction control,
// savepoints and attaching files, whatever form the statement takes. The console's own frame statements
// pass while `internal` is set.
static int consoleAuthorizer(void *internal, int action, const char *, const char *, const char *, const char *)
{
    // The flag is the Connection's heap bool, set only while frame() runs, so the console's own
    // BEGIN, COMMIT and ROLLBACK pass.
    if (*static_cast<bool *>(internal))
        return SQLITE_OK;
    switch (action) {
    // SQLITE_DENY makes the statement fail when it is prepared, so a typed transaction or attach
    // statement never starts, in whatever spelling.
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// A connection of the console's own, with its authorizer.
struct SqlConsole::Connection
{
    // Holds the engine connection; every Cursor on this Connection refers to it, so the Connection
    // must outlive them.
    std::unique_ptr<Store> store;
    // Heap-allocated so the address given to sqlite3_set_authorizer stays the same for the
    // Connection's whole life.
    std::unique_ptr<bool> internal = std::make_unique<bool>(false);

    explicit Connection(const StoreConfig &config)
    {
        // The copy has create turned off, and the caller's configuration stays untouched.
        StoreConfig c = config;
        c.create = false;
        store = std::make_unique<Store>(c);
        store->open();
        // When no SQLite handle comes back, no authorizer is set and only prepare()'s text checks
        // apply.
        if (sqlite3 *db = sqliteHandle(*store))
            sqlite3_set_authorizer(db, &consoleAuthorizer, internal.get());
    }

    // Statements of the console's own transaction frame.
    void frame(const QString &sql)
    {
        *internal = true;
        // The query runs while the flag is set; the flag is cleared again before the result is
        // checked.
        QSqlQuery q(store->database());
        const bool ok = q.exec(sql);
        *internal = false;
        // The flag is already cleared here, so a failing frame statement never leaves the
        // authorizer letting everything through.
        if (!ok)
            throw StoreError(Store::describeError(q.lastError().text()));
    }
};

// One result being read: a forward-only statement on SQLite, a server-side cursor on PostgreSQL (the
// driver would otherwise fetch every row at once). The run's transaction ends when the cursor closes:
// committed when everything went well, rolled back on an error.
class SqlConsole::Cursor
{
public:
    // The order matters: BEGIN first, then the statement, then the column names; a statement
    // without columns is committed before the constructor returns.
    Cursor(Connection &connection, const QString &sql)
        : m_connection(connection)
        , m_query(connection.store->database())
        , m_pg(connection.store->engine() == Engine::Postgres)
    {
        // Forward-only keeps Qt from caching the rows already read, so a long result is not held
        // in memory twice.
        m_query.setForwardOnly(true);
        // SQLite: a deferred transaction, so an open result never holds the write lock.
        m_connection.frame(QStringLiteral("BEGIN"));
        // Set right after BEGIN so that abandon() in the catch below rolls it back.
        m_inTransaction = true;
        try {
            // A PostgreSQL cursor declared without WITH HOLD exists only inside a transaction,
            // which the BEGIN above provides; page() reads the first page at once, and the column
            // names with it.
            if (m_pg && yieldsRowsByKeyword(sql)) {
                run(QStringLiteral("DECLARE dx_console NO SCROLL CURSOR FOR ") + sql);
                m_cursor = true;
                page();
            } else {
                run(sql);
                // Only the direct path sets the count; on the cursor path it stays -1.
                m_rowsAffected = m_query.numRowsAffected();
            }
            // On the cursor path page() has already taken the names from the FETCH result.
            if (!m_cursor)
                readColumns(m_query.record());
            // For example "UPDATE t SET x = 1" has no columns, so its change is committed here and
            // the cursor is at its end.
            if (m_columns.isEmpty())
                finish();
        } catch (...) {
            // A throwing constructor never runs ~Cursor, so the rollback has to happen here before
            // the error is rethrown.
            abandon();
            throw;
        }
    }

    // Rolls back whatever finish() has not committed; after finish() or an earlier abandon() it
    // does nothing.
    ~Cursor() { abandon(); }

    const QStringList &columns() const { return m_columns; }
    int rowsAffected() const { return m_rowsAffected; }
    // On PostgreSQL m_end is set as soon as the last page arrives, while its rows may still wait
    // in the buffer.
    bool atEnd() const { return m_end && m_buffer.isEmpty(); }

    // Buffered rows are handed out first, then the end is checked, then a new PostgreSQL page is
    // read or the next row is taken from the query. For example, fetch(100) on PostgreSQL buffers
    // the first 256 rows, returns 100 and keeps 156.
    QList<QVariantList> fetch(int max)
    {
        QList<QVariantList> rows;
        try {
            while (rows.size() < max) {
                if (!m_buffer.isEmpty()) {
                    rows << m_buffer.takeFirst();
                    continue;
                }
                if (m_end)
                    break;
                if (m_cursor) {
                    page();
                    continue;
                }
                // next() returning false with an error set is a failed read, not the end of the
                // result.
                if (!m_query.next()) {
                    if (m_query.lastError().isValid())
                        throw StoreError(Store::describeError(m_query.lastError().text()));
                    m_end = true;
                    break;
                }
                rows << rowValues();
            }
        } catch (...) {
            // A failed read rolls the run back and marks the end, so a later fetch() returns
            // nothing.
            abandon();
            throw;
        }
        return rows;
    }

    // Ends the run's transaction: committed (a statement that changed rows keeps its changes).
    void finish()
    {
        // Repeated calls, or a call after abandon(), do nothing.
        if (!m_inTransaction)
            return;
        // The statement is released before COMMIT, so the frame runs with no read open on this
        // query.
        m_query.finish();
        m_inTransaction = false;
        m_end = true;
        m_connection.frame(QStringLiteral("COMMIT"));
    }

private:
    // Any failure becomes a StoreError with the engine's text.
    void run(const QString &sql)
    {
        if (!m_query.exec(sql))
            throw StoreError(Store::describeError(m_query.lastError().text()));
    }

    // Each page uses a query of its own on the same connection and appends its rows to m_buffer.
    void page()
    {
        QSqlQuery fetchQuery(m_connection.store->database());
        fetchQuery.setForwardOnly(true);
        if (!fetchQuery.exec(QStringLiteral("FETCH FORWARD %1 FROM dx_console").arg(PageRows)))
            throw StoreError(Store::describeError(fetchQuery.lastError().text()));
        // The width of each row comes from the FETCH result itself.
        const int n = fetchQuery.record().count();
        int got = 0;
        while (fetchQuery.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << fetchQuery.value(i);
            m_buffer << row;
            ++got;
        }
        if (!m_columnsRead)
            readColumns(fetchQuery.record());
        // A short page ends the cursor; if the last page holds exactly 256 rows, one more, empty
        // FETCH is needed to set the end.
        if (got < PageRows)
            m_end = true;
    }

    // For example, "client_id" from PostgreSQL is listed as "CLIENT_ID".
    void readColumns(const QSqlRecord &r)
    {
        // PostgreSQL reports the store's column names in lower case; the console shows them as the
        // store names them, so both engines export the same header.
        for (int i = 0; i < r.count(); ++i)
            m_columns << (m_pg ? r.fieldName(i).toUpper() : r.fieldName(i));
        m_columnsRead = true;
    }

    // Reads as many values as there are column names from the current row of the direct query.
    QVariantList rowValues() const
    {
        QVariantList row;
        const int n = int(m_columns.size());
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << m_query.value(i);
        return row;
    }

    // Clearing m_inTransaction first makes a second call, such as the destructor after a failed
    // fetch, do nothing; buffered rows are dropped with the rolled-back result.
    void abandon()
    {
        if (!m_inTransaction)
            return;
        m_inTransaction = false;
        m_end = true;
        m_buffer.clear();
        m_query.finish();
        try {
            m_connection.frame(QStringLiteral("ROLLBACK"));
        } catch (const StoreError &) {
            // The engine has already ended the transaction.
        }
    }

    // In SqlConsole, m_cursor is declared after m_connection, so the Cursor is destroyed before
    // the Connection it refers to.
    Connection &m_connection;
    QSqlQuery m_query;
    bool m_pg;
    // True when the rows come from the PostgreSQL cursor through page().
    bool m_cursor = false;
    // Keeps page() from adding the column names again on every FETCH.
    bool m_columnsRead = false;
    bool m_inTransaction = false;
    bool m_end = false;
    // -1 until a direct run reports its count.
    int m_rowsAffected = -1;
    QStringList m_columns;
    // Rows read by page() that fetch() has not handed out yet.
    QList<QVariantList> m_buffer;
};

// The connection opens at once; the configuration is kept so exportText() can open a second one.
SqlConsole::SqlConsole(const StoreConfig &config)
    : m_connection(std::make_unique<Connection>(config))
    , m_config(config)
{
}

// An open result is committed through close() before the connection goes away.
SqlConsole::~SqlConsole() { close(); }

// The console's right is the gate named "actSQLAdmin" of the user level.
bool SqlConsole::mayUse(const QString &level) { return UserLevel::may(level, QStringLiteral("actSQLAdmin")); }

std::unique_ptr<SqlConsole> SqlConsole::openAs(const StoreConfig &config, const QString &level)
{
    // The refusal comes before any connection is opened.
    if (!mayUse(level))
        throw UserError(refusedText());
    return std::make_unique<SqlConsole>(config);
}

QString SqlConsole::refusedText() { return QStringLiteral("SQL-консоль доступна только администратору"); }

// For example "select *\nfrom t" gives "SELECT", while a first line holding only "SELECT" has no
// blank and gives an empty word.
QString SqlConsole::commandWord(const QString &statement)
{
    const QString first = statement.section(QLatin1Char('\n'), 0, 0).trimmed().toUpper();
    const qsizetype blank = first.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return blank < 0 ? QString() : first.left(blank);
}

// Scans the text token by token, copying quoted text, comments and dollar bodies whole, so a ';'
// or "name.db" inside them is left alone.
QString SqlConsole::prepare(const QString &statement, Engine engine)
{
    static const QRegularExpression dateText(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{4})$"));
    const bool pg = engine == Engine::Postgres;
    QString out;
    out.reserve(statement.size());
    // For example "select 1;;  " becomes "select 1", while "select 1; select 2" still keeps its
    // inner ';'.
    qsizetype end = statement.size();
    // A trailing ";" (and blanks) closes the one statement; any other ";" starts a second one.
    while (end > 0 && (statement[end - 1].isSpace() || statement[end - 1] == QLatin1Char(';')))
        --end;
    const QString s = statement.left(end);
    qsizetype i = 0;
    const auto copyUntil = [&](qsizetype stop) {
        out += s.mid(i, stop - i);
        i = stop;
    };
    while (i < s.size()) {
        const QChar c = s[i];
        // A literal is copied up to its closing quote; a doubled '' stays inside it.
        if (c == QLatin1Char('\'')) {
            // PostgreSQL's E'...' strings take backslash escapes, so "\'" does not end them there.
            const bool escapes = pg && i >= 1 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e'))
                && (i < 2 || !(s[i - 2].isLetter() || s[i - 2] == QLatin1Char('_') || s[i - 2] == QLatin1Char('$')));
            qsizetype j = i + 1;
            while (j < s.size()) {
                if (escapes && s[j] == QLatin1Char('\\')) {
                    j += 2;
                    continue;
                }
                if (s[j] == QLatin1Char('\'')) {
                    if (j + 1 < s.size() && s[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed literal takes the rest of the text.
            copyUntil(std::min(j + 1, s.size()));
        } else if (s.mid(i, 2) == QLatin1String("--")) {
            // PostgreSQL ends a line comment at a lone CR as well, SQLite only at LF.
            qsizetype nl = i + 2;
            // Copies a line comment up to the end of its line.
            while (nl < s.size() && s[nl] != QLatin1Char('\n') && !(pg && s[nl] == QLatin1Char('\r')))
                ++nl;
            copyUntil(nl);
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment takes the rest of the text.
            copyUntil(close < 0 ? s.size() : close + 2);
        } else if (c == QLatin1Char('$') && pg && i + 1 < s.size() && s[i + 1] >= u'0' && s[i + 1] <= u'9') {
            // $1 is a parameter, not the start of a quote's tag.
            qsizetype j = i + 1;
            // Copies the '$' and the digits after it as they stand.
            while (j < s.size() && s[j] >= u'0' && s[j] <= u'9')
                ++j;
            copyUntil(j);
        } else if (c == QLatin1Char('$') && pg) {
            // A dollar-quoted body ($$ ... $$ or $tag$ ... $tag$) is one literal.
            qsizetype j = i + 1;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            if (j < s.size() && s[j] == QLatin1Char('$')) {
                const QString tag = s.mid(i, j - i + 1);
                // The body ends only at the same tag, so a ';' inside a function body is not taken
                // as a second statement.
                const qsizetype close = s.indexOf(tag, j + 1);
                copyUntil(close < 0 ? s.size() : close + tag.size());
            } else {
                // A '$' with no closing '$' after its tag is copied as plain text up to where the
                // tag stops.
                copyUntil(j);
            }
        } else if (c == QLatin1Char('"')) {
            const qsizetype close = s.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = close < 0 ? s.size() : close + 1;
            const QString inner = s.mid(i + 1, (close < 0 ? s.size() : close) - i - 1);
            const QRegularExpressionMatch m = dateText.match(inner);
            // Day, month and year in that order become an ISO literal 'yyyy-MM-dd'; a day that
            // doesn't exist in its month fails isValid() and stays an identifier.
            const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt())
                                         : QDate();
            if (d.isValid()) {
                out += QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\'');
            } else {
                QString name = inner;
                // For example "\"Clients.db\"" becomes "\"clients\"" on PostgreSQL and
                // "\"Clients\"" on SQLite; an unclosed quote takes the rest of the text and gets a
                // closing quote in the output.
                if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
                    name.chop(3);
                out += QLatin1Char('"') + (pg ? name.toLower() : name) + QLatin1Char('"');
            }
            i = stop;
        } else if (!pg && (c == QLatin1Char('`') || c == QLatin1Char('['))) {
            // SQLite also quotes names in `...` (a doubled ` stands for one) and in [...]: PostgreSQL has
            // neither, and whatever stands inside reaches the engine as it was typed.
            const QChar closing = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < s.size()) {
                if (s[j] == closing) {
                    if (closing == QLatin1Char('`') && j + 1 < s.size() && s[j + 1] == closing) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // The whole quoted name is copied unchanged; an unclosed one takes the rest of the
            // text.
            copyUntil(std::min(j + 1, s.size()));
        } else if (c == QLatin1Char(';')) {
            // Only a ';' outside literals, comments and quoted names reaches here, so it always
            // starts a second statement.
            throw UserError(QStringLiteral("В консоли выполняется только один оператор за раз"));
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < s.size() && isWordChar(s[j]))
                ++j;
            copyUntil(j);
            // After the word, "clients.db" loses its ".db", while "clients.dbx" keeps it because
            // another word character follows.
            if (s.mid(i, 3).compare(QLatin1String(".db"), Qt::CaseInsensitive) == 0
                && (i + 3 >= s.size() || !isWordChar(s[i + 3])))
                i += 3; // "clients.db" is the table clients
        } else {
            // Any other character is copied on its own.
            copyUntil(i + 1);
        }
    }
    const QString word = firstKeyword(out);
    if (refusedCommands().contains(word))
        throw UserError(QStringLiteral("Оператор %1 в консоли не выполняется: каждый запрос идет в своей транзакции, "
                                       "а ATTACH, DETACH и VACUUM записывают файлы")
                            .arg(word));
    // A text made only of blanks and semicolons is stripped to nothing and refused here.
    if (out.trimmed().isEmpty())
        throw UserError(QStringLiteral("Не задан SQL-оператор"));
    return out;
}

// Only a statement whose command word is SELECT opens a result.
SqlConsole::Outcome SqlConsole::run(const QString &statement) { return execute(statement, false); }

// Every statement that returns columns opens a result, whatever its command word.
SqlConsole::Outcome SqlConsole::runAny(const QString &statement) { return execute(statement, true); }

// Any result left open is committed first, so at most one Cursor exists on the console's
// connection.
SqlConsole::Outcome SqlConsole::execute(const QString &statement, bool openAny)
{
    close();
    Outcome o;
    o.word = commandWord(statement);
    // For example, under run() "WITH x AS (...) SELECT ..." has the word "WITH", so its rows are
    // read only up to the columns and the run is committed; under runAny() they stay open.
    const bool open = openAny || o.word == QLatin1String("SELECT");
    // run() logs an opened SELECT as "Open"; runAny() logs every statement as "Execute".
    o.log = (open && !openAny ? QStringLiteral("Open ") : QStringLiteral("Execute ")) + o.word + QStringLiteral(" ...");
    try {
        const QString sql = prepare(statement, m_connection->store->engine());
        auto cursor = std::make_unique<Cursor>(*m_connection, sql);
        o.rowsAffected = cursor->rowsAffected();
        // Only a result with columns is kept; a statement without columns was already committed by
        // the constructor, and a second finish() does nothing.
        if (open && !cursor->columns().isEmpty()) {
            m_cursor = std::move(cursor);
            o.opened = true;
        } else {
            cursor->finish();
        }
    } catch (const StoreError &e) {
        // An engine error becomes the outcome's text, after the Cursor has already rolled the run
        // back.
        o.error = e.message();
    }
    return o;
}

bool SqlConsole::isOpen() const { return m_cursor != nullptr; }

QStringList SqlConsole::columns() const { return m_cursor ? m_cursor->columns() : QStringList(); }

QList<QVariantList> SqlConsole::fetch(int max) { return m_cursor ? m_cursor->fetch(max) : QList<QVariantList>(); }

bool SqlConsole::atEnd() const { return !m_cursor || m_cursor->atEnd(); }

// A failing COMMIT cannot be reported from here, so its error is dropped and the result is
// discarded anyway.
void SqlConsole::close()
{
    if (!m_cursor)
        return;
    try {
        m_cursor->finish();
    } catch (const StoreError &) {
    }
    m_cursor.reset();
}

qint64 SqlConsole::exportText(const QString &statement, const QString &path, const std::function<bool()> &cancelled)
{
    // The grid's result stays open on the console's connection: the export reads on a connection of its own.
    Connection connection(m_config);
    // A prepare() refusal is thrown before anything runs; the result being read here does not
    // touch the console's own open result.
    Cursor cursor(connection, prepare(statement, connection.store->engine()));
    // A statement without columns has already been committed by the Cursor constructor; no file is
    // written.
    if (cursor.columns().isEmpty())
        return 0;
    std::unique_ptr<ExchangeFileWriter> file;
    qint64 rows = 0;
    while (true) {
        const QList<QVariantList> page = cursor.fetch(PageRows);
        if (page.isEmpty())
            break;
        // The file is created at the first non-empty page, so a result with no rows writes no
        // file.
        if (!file) {
            file = std::make_unique<ExchangeFileWriter>(path);
            // The header line is written once, from the column names of the result.
            file->fields(cursor.columns());
        }
        for (const QVariantList &row : page) {
            QStringList values;
            values.reserve(row.size());
            for (const QVariant &v : row)
                values << (v.isNull() ? QString() : v.toString());
            file->fields(values);
        }
        rows += page.size();
        // Cancelling is checked after each page; the throw skips file->commit(), and the Cursor's
        // destructor rolls the run back.
        if (cancelled && cancelled())
            throw UserError(QStringLiteral("Экспорт прерван"));
    }
    // The run is committed before the file is.
    cursor.finish();
    if (file)
        file->commit();
    return rows;
}
