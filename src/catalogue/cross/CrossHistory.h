#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Store;

// One change of a `cross` row: where the link came from.
struct CrossLogEntry
{
    enum Source : char
    {
        CrossImport = 'I', // the cross exchange table: ORIGIN is the file name, ORIGINDATE its date
        PriceImport = 'P', // a price list: ORIGIN is the supplier, ORIGINDATE the price date
        UserEdit = 'U',    // typed in the cross panel: the user's login
        Merge = 'M',       // groups merged: ORIGIN names the numbers
        Veto = 'V',        // the part was taken out of a group it was ruled out of: ORIGIN is the reason
        VetoLifted = 'L',
        Deleted = 'D',
        ReplacementRemoved = 'R', // "OLD is replaced by NEW" taken away: ORIGIN names the link
    };
    QDateTime changed;
    QString partNumber;
    QString crossNumber; // empty when the row was deleted
    QString oldCross;    // empty when the row was new
    char source = UserEdit;
    QString origin;
    QDate originDate;
    QString user;

    // "импорт кроссов", "прайс-лист", "правка", "объединение", "запрет связи", "запрет снят", "удаление".
    static QString sourceText(char source);
    // One line for the history window and the command line.
    QString describe() const;
};

// The record of where every link of the dictionary came from. Writers call it inside their own
// transaction, so a change and its record go in together.
class CrossHistory
{
public:
    static void record(Store &store, const CrossLogEntry &entry);
    // Every row of the group `from` as moved into `to` by a merge, in one statement.
    static void recordMerge(Store &store, const QString &from, const QString &to, const QString &user);

    // Oldest first.
    static QList<CrossLogEntry> ofPart(Store &store, const QString &partNumber);
    // The history of every part now in the group, oldest first.
    static QList<CrossLogEntry> ofGroup(Store &store, const QString &crossNumber);
    // The group the part had before the last merge moved it into `crossNumber`; empty when unknown.
    static QString groupBeforeMerge(Store &store, const QString &partNumber, const QString &crossNumber);
    static QString unknownOriginText()
    {
        return QStringLiteral("происхождение неизвестно: связь внесена до ведения истории");
    }
};
