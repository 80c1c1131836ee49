#include "store/PgCopy.h"

#include "store/Store.h"
#include "store/StoreError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <libpq-fe.h>

namespace {

// Rows are sent in pieces of about this size: large enough that the per-call cost vanishes, small
// enough that a slice's rows are never held twice in memory.
constexpr qsizetype SendSize = 256 * 1024;

void appendText(QByteArray &line, const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

void appendValue(QByteArray &line, const QVariant &v)
{
    if (v.isNull()) {
        line += "\\N";
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        line += v.toBool() ? 't' : 'f';
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        line += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        line += QByteArray::number(v.toULongLong());
        return;
    case QMetaType::Double:
        line += QByteArray::number(v.toDouble(), 'g', 17);
        return;
    case QMetaType::QDate:
        line += v.toDate().toString(Qt::ISODate).toLatin1();
        return;
    case QMetaType::QDateTime:
        line += v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        return;
    case QMetaType::QByteArray: {
        // Bytes are text already in the connection's encoding (UTF-8).
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        if (b.isEmpty())
            line += "\\N";
        else
            appendText(line, b.constData(), b.size());
        return;
    }
    default: {
        const QByteArray s = v.toString().toUtf8();
        if (s.isEmpty())
            line += "\\N"; // the empty string is stored as blank
        else
            appendText(line, s.constData(), s.size());
    }
    }
}

// The server's text as Qt's driver reports it, so describeError sees the same message for an error in
// a COPY as for one in a statement.
QString serverText(PGconn *conn, const PGresult *result)
{
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn));
    if (result) {
        if (const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE))
            text += QStringLiteral("(%1)").arg(QString::fromLatin1(state));
    }
    return text.trimmed();
}

} // namespace

PgCopy::PgCopy(Store &store)
    : m_store(store)
{
    if (store.engine() == Engine::Postgres && store.isOpen()) {
        const QVariant handle = store.database().driver()->handle();
        // The driver's name for the type follows the compiler's: "PGconn*" or the struct's "pg_conn*".
        const char *type = handle.typeName();
        if (handle.isValid() && (qstrcmp(type, "PGconn*") == 0 || qstrcmp(type, "pg_conn*") == 0))
            m_conn = *static_cast<PGconn *const *>(handle.constData());
    }
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        throw StoreError(QStringLiteral("COPY: нет открытого соединения с PostgreSQL"));
}

PgCopy::~PgCopy()
{
    if (m_active)
        abandon("cancelled");
}

void PgCopy::begin(const QString &table, const QStringList &columns)
{
    if (m_active)
        throw StoreError(QStringLiteral("COPY: предыдущая загрузка не завершена"));
    // Qt's driver leaves the end of a forward-only query's results unread until its next statement, which
    // collects them (and marks a query whose rows were not all read as lost). A statement through Qt does
    // that here too, so the COPY below neither swallows those results unseen nor finds the connection busy.
    if (PQtransactionStatus(m_conn) == PQTRANS_ACTIVE)
        m_store.execute(QStringLiteral("SELECT 1"));
    const QByteArray sql =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8();
    PGresult *r = PQexec(m_conn, sql.constData());
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COPY_IN) {
        const QString text = serverText(m_conn, r);
        PQclear(r);
        // A statement that was not a COPY after all has left its results; none may stay behind.
        while (PGresult *rest = PQgetResult(m_conn))
            PQclear(rest);
        throw StoreError(Store::describeError(text));
    }
    PQclear(r);
    m_active = true;
    m_columns = int(columns.size());
    m_buffer.clear();
    m_buffer.reserve(SendSize + 4096);
}

PgCopy &PgCopy::row(const QVariantList &values)
{
    if (!m_active)
        throw StoreError(QStringLiteral("COPY: загрузка не начата"));
    if (values.size() != m_columns) {
        abandon("wrong number of values");
        throw StoreError(
            QStringLiteral("COPY: в строке %1 значений, ожидается %2").arg(values.size()).arg(m_columns));
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_buffer += '\t';
        appendValue(m_buffer, values[i]);
    }
    m_buffer += '\n';
    if (m_buffer.size() >= SendSize)
        send();
    return *this;
}

void PgCopy::send()
{
    if (m_buffer.isEmpty())
        return;
    if (PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1) {
        // The connection failed while sending: the server's answer, if any, tells why.
        const QString text = serverText(m_conn, nullptr);
        abandon("send failed");
        throw StoreError(Store::describeError(text));
    }
    m_buffer.clear();
}

qint64 PgCopy::end()
{
    if (!m_active)
        throw StoreError(QStringLiteral("COPY: загрузка не начата"));
    send();
    m_active = false;
    if (PQputCopyEnd(m_conn, nullptr) != 1) {
        const QString text = serverText(m_conn, nullptr);
        while (PGresult *rest = PQgetResult(m_conn))
            PQclear(rest);
        throw StoreError(Store::describeError(text));
    }
    // The answer to the COPY, then the end of results: the connection is idle again only after both.
    QString error;
    qint64 copied = 0;
    while (PGresult *r = PQgetResult(m_conn)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_COMMAND_OK)
            copied = QByteArray(PQcmdTuples(r)).toLongLong();
        else if (error.isEmpty())
            error = serverText(m_conn, r);
        PQclear(r);
    }
    if (!error.isEmpty())
        throw StoreError(Store::describeError(error));
    return copied;
}

void PgCopy::abandon(const char *reason)
{
    m_active = false;
    m_buffer.clear();
    // The server answers the abandoned COPY with an error, which is expected and dropped here.
    PQputCopyEnd(m_conn, reason);
    while (PGresult *r = PQgetResult(m_conn))
        PQclear(r);
}
