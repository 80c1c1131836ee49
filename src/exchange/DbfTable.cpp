#include "exchange/DbfTable.h"

#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <shapefil.h>
#include <unistd.h>

namespace {

// shapelib reports through a hook; the last message is kept for the error the caller sees.
thread_local QString lastMessage;

void keepError(const char *message) { lastMessage = QString::fromLocal8Bit(message); }

// A flag written by the import must survive a crash right after it: the record is synced, not just
// handed to the C library.
int syncFlush(SAFile file)
{
    FILE *f = reinterpret_cast<FILE *>(file);
    if (std::fflush(f) != 0)
        return -1;
    return ::fsync(fileno(f));
}

SAHooks hooks()
{
    SAHooks h;
    SASetupDefaultHooks(&h);
    h.Error = keepError;
    h.FFlush = syncFlush;
    return h;
}

DBFHandle handle(void *p) { return static_cast<DBFHandle>(p); }

} // namespace

DbfTable::DbfTable(QString path) : m_path(std::move(path)) {}

DbfTable::~DbfTable() { close(); }

void DbfTable::fail(const QString &what) const
{
    QString text = QStringLiteral("Таблица %1: %2").arg(QDir::toNativeSeparators(m_path), what);
    if (!lastMessage.isEmpty())
        text += QStringLiteral(" (") + lastMessage + QLatin1Char(')');
    lastMessage.clear();
    throw StoreError(text);
}

void DbfTable::open(bool writable)
{
    close();
    lastMessage.clear();
    if (!QFileInfo(m_path).isFile())
        throw UserError(QStringLiteral("Не могу найти указанный файл: ") + QDir::toNativeSeparators(m_path));
    // shapelib accepts any bytes whose header adds up; the version byte tells a dBase table from a file
    // that merely starts with plausible numbers.
    {
        QFile probe(m_path);
        const QByteArray head = probe.open(QIODevice::ReadOnly) ? probe.read(32) : QByteArray();
        static const QByteArray versions("\x02\x03\x04\x05\x30\x31\x32\x43\x63\x83\x8B\x8E\xCB\xE5\xF5\xFB", 16);
        if (head.size() < 32 || !versions.contains(head.at(0)))
            fail(QStringLiteral("файл не является таблицей dBase"));
    }
    SAHooks h = hooks();
    m_dbf = DBFOpenLL(QFile::encodeName(m_path).constData(), writable ? "rb+" : "rb", &h);
    if (!m_dbf)
        fail(QStringLiteral("файл не является таблицей dBase"));
    // The header promises a number of records; a file cut short of them is refused before anything is
    // read from it.
    const DBFHandle h0 = handle(m_dbf);
    const qint64 needed = qint64(h0->nHeaderLength) + qint64(h0->nRecords) * h0->nRecordLength;
    if (h0->nRecords < 0 || h0->nRecordLength <= 0 || QFileInfo(m_path).size() < needed) {
        close();
        fail(QStringLiteral("файл повреждён или обрезан: записей меньше, чем указано в заголовке"));
    }
}

void DbfTable::close()
{
    if (m_dbf) {
        DBFClose(handle(m_dbf));
        m_dbf = nullptr;
    }
}

int DbfTable::recordCount() const { return m_dbf ? DBFGetRecordCount(handle(m_dbf)) : 0; }

int DbfTable::field(const char *name, char type) const
{
    const int i = DBFGetFieldIndex(handle(m_dbf), name);
    if (i < 0)
        fail(QStringLiteral("нет столбца %1").arg(QLatin1String(name)));
    const char native = DBFGetNativeFieldType(handle(m_dbf), i);
    // dBase writers differ in the letter they give numbers: N and F both hold decimal text.
    const bool numeric = native == 'N' || native == 'F';
    if (type != 0 && native != type && !(type == 'N' && numeric))
        fail(QStringLiteral("столбец %1 имеет тип %2 вместо %3")
                 .arg(QLatin1String(name), QString(QLatin1Char(native)), QString(QLatin1Char(type))));
    return i;
}

bool DbfTable::isDeleted(int record) const { return DBFIsRecordDeleted(handle(m_dbf), record) != 0; }

QByteArray DbfTable::text(int record, int field) const
{
    const char *value = DBFReadStringAttribute(handle(m_dbf), record, field);
    if (!value)
        fail(QStringLiteral("не удалось прочитать запись %1").arg(record + 1));
    return QByteArray(value).trimmed();
}

void DbfTable::setLogical(int record, int field, bool value)
{
    if (!DBFWriteLogicalAttribute(handle(m_dbf), record, field, value ? 'T' : 'F'))
        fail(QStringLiteral("не удалось записать отметку в запись %1").arg(record + 1));
    DBFUpdateHeader(handle(m_dbf));
    if (!lastMessage.isEmpty())
        fail(QStringLiteral("не удалось записать отметку в запись %1").arg(record + 1));
}
