/*
 * Runs one SQL statement many times, either on the raw SQLite handle when the store gives one or
 * through a prepared forward-only QSqlQuery. For each row, add(), addKept() and addText() fill the
 * parameters in order, counted by m_n, and exec() runs the row and resets m_n to 0. On SQLite,
 * exec() steps once; next() then returns that first row, and later calls step again. Text is bound
 * from one buffer per parameter without an engine copy, so each buffer must stay unchanged until
 * the step. m_kept marks parameters that addKept() bound; later rows skip them because the engine
 * keeps bindings across resets.
 */
#include "store/BulkStatement.h"

#include "store/Store.h"
#include "store/StoreError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// Returns null when the store is not on SQLite, which selects the QSqlQuery path.
sqlite3 *sqliteHandle(Store &store) { return store.sqliteHandle(); }

// UTF-16 to UTF-8 for the bulk paths: a lone surrogate becomes U+FFFD as in Qt's own encoder. `out` has
// room for three bytes per code unit.
char *toUtf8(const QChar *s, qsizetype n, char *out)
{
    // Writes one, two, three or four bytes per character. For example, U+00E9 gives 0xC3 0xA9. A
    // surrogate pair is two code units and gives four bytes, so three bytes per unit is always
    // enough.
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i].unicode();
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
                *out++ = char(0xF0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3F));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
                continue;
            }
            // A surrogate without its partner is written as the three-byte U+FFFD.
            c = 0xFFFD;
        }
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

BulkStatement::BulkStatement(Store &store, const QString &sql)
    : m_store(store)
{
    if (sqlite3 *db = sqliteHandle(store)) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr)
            != SQLITE_OK)
            throw StoreError(Store::describeError(QString::fromUtf8(sqlite3_errmsg(db))));
        // One buffer and one kept flag per parameter. Parameter i uses slot i - 1.
        m_buffers.resize(size_t(sqlite3_bind_parameter_count(m_stmt)));
        m_kept.assign(m_buffers.size(), 0);
        return;
    }
    m_q = QSqlQuery(store.database());
    m_q.setForwardOnly(true);
    if (!m_q.prepare(sql)) {
        QString t = m_q.lastError().databaseText().trimmed();
        throw StoreError(Store::describeError(t.isEmpty() ? m_q.lastError().driverText() : t));
    }
}

BulkStatement::~BulkStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

QString BulkStatement::sqliteError() const
{
    // Reads the error from the statement's own connection.
    return Store::describeError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))));
}

QVariant BulkStatement::text(const QString &value) const
{
    if (m_stmt)
        return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toUtf8());
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

BulkStatement &BulkStatement::add(const QVariant &v)
{
    if (!m_stmt) {
        // Positional binding on the QSqlQuery is 0-based, using m_n before it is incremented.
        m_q.bindValue(m_n++, v);
        return *this;
    }
    bindAt(nextParameter(), v);
    return *this;
}

BulkStatement &BulkStatement::bind(const QString &name, const QVariant &value)
{
    QVariant v = value;
    if (v.metaType().id() == QMetaType::QString) {
        // As SqlQuery::bind: PostgreSQL keeps no NUL in text, and blank text is NULL.
        QString text = v.toString();
        text.remove(QChar(0));
        v = text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    if (!m_stmt) {
        m_q.bindValue(key, v);
        return *this;
    }
    // An index of 0 means the statement has no such name, so the value is dropped. bind() does not
    // advance m_n.
    if (const int i = sqlite3_bind_parameter_index(m_stmt, key.toUtf8().constData()))
        bindAt(i, v);
    return *this;
}

void BulkStatement::bindAt(int i, const QVariant &v)
{
    if (v.isNull()) {
        sqlite3_bind_null(m_stmt, i);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // Booleans and all integer types are bound as 64-bit integers.
        sqlite3_bind_int64(m_stmt, i, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(m_stmt, i, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        // Text already in UTF-8 (see text()): bound without another conversion.
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        if (b.isEmpty())
            sqlite3_bind_null(m_stmt, i);
        else
            bindBytes(i, b.constData(), b.size());
        break;
    }
    default: {
        const QByteArray s = v.toString().toUtf8(); // the store's own encoding: no conversion inside
        if (s.isEmpty())
            sqlite3_bind_null(m_stmt, i); // the empty string is stored as blank
        else
            sqlite3_bind_text(m_stmt, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
    }
    }
}

BulkStatement &BulkStatement::add(qint64 value)
{
    if (!m_stmt) {
        m_q.bindValue(m_n++, value);
        return *this;
    }
    const int i = nextParameter();
    sqlite3_bind_int64(m_stmt, i, value);
    return *this;
}

BulkStatement &BulkStatement::addKept(const QVariant &value)
{
    // Binds when there is no SQLite statement, when the next position has no flag, or when its
    // flag is clear. Example: on the first row, position 2 is bound and flagged. On the next row
    // it is only skipped over, and the earlier binding is used.
    if (!m_stmt || size_t(m_n + 1) > m_kept.size() || !m_kept[size_t(m_n)]) {
        add(value);
        if (m_stmt && size_t(m_n) <= m_kept.size())
            m_kept[size_t(m_n - 1)] = 1;
        return *this;
    }
    // Advances past the position without binding and without clearing its flag.
    ++m_n;
    return *this;
}

BulkStatement &BulkStatement::addText(const QString &value)
{
    if (!m_stmt) {
        m_q.bindValue(m_n++, value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value));
        return *this;
    }
    const int i = nextParameter();
    if (value.isEmpty()) {
        sqlite3_bind_null(m_stmt, i);
        return *this;
    }
    const QByteArrayView text = utf8(value, buffer(i));
    // SQLITE_STATIC is allowed because the bytes live in this parameter's own buffer, which
    // nothing rewrites before the step.
    sqlite3_bind_text(m_stmt, i, text.data(), int(text.size()), SQLITE_STATIC);
    return *this;
}

QByteArray &BulkStatement::buffer(int i)
{
    // Parameter indexes are 1-based. An index past the count grows the vector so the lookup stays
    // in range.
    if (size_t(i) > m_buffers.size()) // past the statement's parameters: the engine reports it
        m_buffers.resize(size_t(i));
    return m_buffers[size_t(i - 1)];
}

int BulkStatement::nextParameter()
{
    // SQLite numbers parameters from 1, so the first call after exec() returns 1. Plain add() at a
    // position also clears a kept flag there.
    const int i = ++m_n;
    if (size_t(i) <= m_kept.size())
        m_kept[size_t(i - 1)] = 0;
    return i;
}

void BulkStatement::bindBytes(int i, const char *data, qsizetype size)
{
    QByteArray &b = buffer(i);
    // The buffer grows but never shrinks. The explicit size keeps bytes from a longer earlier
    // value out of the binding.
    if (b.size() < size)
        b.resize(size);
    std::memcpy(b.data(), data, size_t(size));
    sqlite3_bind_text(m_stmt, i, b.constData(), int(size), SQLITE_STATIC);
}

BulkStatement &BulkStatement::exec()
{
    m_n = 0;
    if (!m_stmt) {
        if (!m_q.exec()) {
            QString t = m_q.lastError().databaseText().trimmed();
            throw StoreError(Store::describeError(t.isEmpty() ? m_q.lastError().driverText() : t));
        }
        m_affected = m_q.numRowsAffected();
        return *this;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_hasRow = true;
        // The statement is not reset here, so the row can be read. m_first makes the first next()
        // return this row without stepping again.
        m_first = true;
        m_affected = 0;
        return *this;
    }
    m_hasRow = false;
    if (rc != SQLITE_DONE) {
        // The message is read before the reset and clear.
        const QString message = sqliteError();
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        // Clearing the bindings sets every parameter to NULL, so kept values must be bound again.
        std::fill(m_kept.begin(), m_kept.end(), 0);
        throw StoreError(message);
    }
    m_affected = sqlite3_changes(sqlite3_db_handle(m_stmt));
    // Reset so the next row can run. Bindings stay, which is what addKept relies on.
    sqlite3_reset(m_stmt);
    return *this;
}

bool BulkStatement::next()
{
    if (!m_stmt)
        return m_q.next();
    // After the last row next() keeps returning false until exec() is called again.
    if (!m_hasRow)
        return false;
    if (m_first) {
        m_first = false;
        return true;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_hasRow = false;
    if (rc != SQLITE_DONE)
        throw StoreError(sqliteError());
    return false;
}

QVariant BulkStatement::value(int column) const
{
    if (!m_stmt)
        return m_q.value(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        // NULL comes back as a null QString variant, the same form text() binds for empty text.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    // Text and blob columns are both read as UTF-8 text.
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
    }
    }
}

bool BulkStatement::isNull(int column) const
{
    return m_stmt ? sqlite3_column_type(m_stmt, column) == SQLITE_NULL : m_q.isNull(column);
}

QString BulkStatement::text(int column) const
{
    if (!m_stmt)
        return m_q.value(column).toString();
    if (sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
        return value(column).toString();
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

bool BulkStatement::integerAt(int column, qint64 &out) const
{
    // Always returns false on the QSqlQuery path.
    if (!m_stmt || sqlite3_column_type(m_stmt, column) != SQLITE_INTEGER)
        return false;
    out = sqlite3_column_int64(m_stmt, column);
    return true;
}

QStringList BulkStatement::columnNames() const
{
    QStringList names;
    if (!m_stmt) {
        const QSqlRecord record = m_q.record();
        for (int i = 0; i < record.count(); ++i)
            names.append(record.fieldName(i));
        return names;
    }
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
    return names;
}

QByteArrayView BulkStatement::bytes(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A NULL column gives an empty view.
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QByteArrayView BulkStatement::utf8(const QString &value, QByteArray &buffer)
{
    // Three bytes per code unit is the most toUtf8() writes. For example, "Ёж" needs room for 6
    // bytes and uses 4.
    if (buffer.size() < value.size() * 3)
        buffer.resize(value.size() * 3);
    const char *end = toUtf8(value.constData(), value.size(), buffer.data());
    return QByteArrayView(buffer.constData(), end - buffer.constData());
}

void BulkStatement::finish()
{
    if (!m_stmt) {
        m_q.finish();
        return;
    }
    // Clearing m_hasRow makes next() return false until the next exec().
    m_hasRow = false;
    sqlite3_reset(m_stmt);
}
