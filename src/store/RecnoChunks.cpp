#include "store/RecnoChunks.h"

#include "store/SqlQuery.h"

#include <QStringList>

QString RecnoChunks::Chunk::condition() const
{
    QStringList marks;
    for (qsizetype i = 0; i < m_recnos.size(); ++i)
        marks << QStringLiteral(":r%1").arg(i);
    return QStringLiteral("RECNO IN (%1)").arg(marks.join(QStringLiteral(", ")));
}

void RecnoChunks::Chunk::bind(SqlQuery &query) const
{
    for (qsizetype i = 0; i < m_recnos.size(); ++i)
        query.bind(QStringLiteral("r%1").arg(i), m_recnos[i]);
}

RecnoChunks::RecnoChunks(const QList<qint64> &recnos)
{
    for (qsizetype start = 0; start < recnos.size(); start += Size)
        m_chunks.append(Chunk(recnos.mid(start, Size)));
}
