#pragma once

#include <QList>
#include <QString>
#include <utility>

class SqlQuery;

// A list of RECNO values cut into chunks for "RECNO IN (...)" conditions: the number of values one
// statement may bind is limited by the engines, a list of units is not. A chunk binds its values as
// :r0, :r1, ... in list order, so a statement using it names none of its own parameters that way.
class RecnoChunks
{
public:
    static constexpr int Size = 500;

    class Chunk
    {
    public:
        explicit Chunk(QList<qint64> recnos) : m_recnos(std::move(recnos)) {}
        const QList<qint64> &recnos() const { return m_recnos; }
        qsizetype size() const { return m_recnos.size(); }
        // "RECNO IN (:r0, :r1, ...)"; bind the values with bind().
        QString condition() const;
        void bind(SqlQuery &query) const;

    private:
        QList<qint64> m_recnos;
    };

    // Chunks of at most Size values in list order; an empty list has none.
    explicit RecnoChunks(const QList<qint64> &recnos);
    QList<Chunk>::const_iterator begin() const { return m_chunks.cbegin(); }
    QList<Chunk>::const_iterator end() const { return m_chunks.cend(); }
    qsizetype size() const { return m_chunks.size(); }

private:
    QList<Chunk> m_chunks;
};
