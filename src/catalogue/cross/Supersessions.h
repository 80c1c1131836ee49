#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct ActingUser;
class Store;

// "OLD is replaced by NEW": a one-way link. The old number's stock still sells, the new one is ordered.
struct Supersession
{
    QString oldPart;
    QString newPart;
    QDate date;
    QString source;
    QString user;
};

class Supersessions
{
public:
    static QString refusedText()
    {
        return QStringLiteral("Вносить замены номеров может только менеджер, директор или администратор");
    }
    static QString markText() { return QStringLiteral("замена"); }
    // Chains longer than this are treated as broken: no walk goes on for ever on a damaged table.
    static constexpr int MaxChain = 64;

    // Records (or re-points) the replacement of oldPart by newPart. Both must be in the cross dictionary;
    // a link that would close a cycle is refused naming the cycle ("A -> B -> A").
    static void supersede(Store &store, const ActingUser &user, const QString &oldPart,
                          const QString &newPart, const QDate &date = {}, const QString &source = {});

    // Takes away the replacement of oldPart, with the same rights as entering one, and records it in the
    // part's cross history. False when the part is not replaced.
    static bool remove(Store &store, const ActingUser &user, const QString &oldPart);

    // Every link, or those of chains through the part.
    static QList<Supersession> all(Store &store);
    static QList<Supersession> touching(Store &store, const QString &part);
    // The successors of the part, nearest first (empty when it is not replaced).
    static QStringList chainAfter(Store &store, const QString &part);
    // Every part replaced, directly or along a chain, by the part.
    static QStringList predecessors(Store &store, const QString &part);
    // Replaced parts whose short number begins with the prefix (at most `limit`) with the last number
    // of their chain.
    static QList<QPair<QString, QString>> replacedByPrefix(Store &store, const QString &prefix, int limit);
};
