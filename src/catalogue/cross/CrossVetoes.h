#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct ActingUser;
class Store;

// "Part number X does not belong to group N": a link ruled out for good. The group's number follows the
// group when it is merged into another one.
struct CrossVeto
{
    QString partNumber;
    QString crossNumber;
    QString movedTo; // the group the part was moved to when the veto was made
    QString reason;
    QString user;
    QDateTime vetoed;
};

// The vetoes of a store read once, for imports that check many parts.
class CrossVetoSet
{
public:
    void load(Store &store);
    bool isEmpty() const { return m_byPart.isEmpty(); }
    // The veto that keeps the part out of the group, or nullptr.
    const CrossVeto *find(const QString &partNumber, const QString &crossNumber) const;

private:
    QHash<QString, QList<CrossVeto>> m_byPart;
};

class CrossVetoes
{
public:
    static QString refusedText()
    {
        return QStringLiteral("Запрещать связи замен может только директор или администратор");
    }
    // Why a link may not be made: "Связь запрещена: X не входит в группу N (reason)".
    static QString vetoedText(const CrossVeto &veto);
    // The line an import writes to its log for a link it skipped.
    static QString skippedLine(const CrossVeto &veto);

    // Takes the part out of the group and records the veto, in one transaction. The part goes back to the
    // group it had before a merge brought it in when that group is known and empty now, else to a new
    // group of its own; its price rows, incoming lines and units follow it. Returns the group it went to.
    // Refuses (UserError) a level other than director or administrator, a part that is not in the group,
    // a part alone in its group and an empty reason.
    static QString veto(Store &store, const ActingUser &user, const QString &partNumber,
                        const QString &crossNumber, const QString &reason);
    // Lifts the part's vetoes (only the one of the group when it is given); the part stays where it is.
    // Returns how many were lifted; none is an error.
    static int lift(Store &store, const ActingUser &user, const QString &partNumber,
                    const QString &crossNumber = {});

    static QList<CrossVeto> all(Store &store);
    static QList<CrossVeto> ofPart(Store &store, const QString &partNumber);

    // Refuses (UserError with vetoedText) putting the part into the group.
    static void checkLink(Store &store, const QString &partNumber, const QString &crossNumber);
    // Refuses a merge of the numbers that would bring a vetoed part back into its group.
    static void checkMerge(Store &store, const QStringList &numbers);
    // A merge moved the groups `others` into `survivor`: the vetoes move along.
    static void followMerge(Store &store, const QStringList &others, const QString &survivor);
};
