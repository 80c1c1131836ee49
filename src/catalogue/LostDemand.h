#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Store;
struct ActingUser;
struct SearchResult;

// What a customer asked for and did not get. Every part search leaves one row; the list of a period
// gathers the numbers that were not sold, by why: not found at all, found without own stock, or found
// with stock but not bought that day.
namespace LostDemand {

enum class Kind { NotFound, NoStock, NotBought };

// "notfound", "nostock", "notbought" (the command line's names) and the window's captions.
QString kindName(Kind kind);
std::optional<Kind> kindFromName(const QString &name);
QString kindCaption(Kind kind);

struct Line
{
    QString number;      // the reduced number as searched
    Kind kind = Kind::NotFound;
    QString crossNumber; // the variant found (the latest), empty when not found
    QString partName;    // a supplier's name of that variant, if any
    int count = 0;       // searches in the period
    QDateTime last;      // the latest of them
};

// What one search leaves behind, taken from its result: the variant is the first one (the one the
// window shows), empty when nothing was found.
struct Search
{
    QDateTime at;
    QString userName;
    QString typed;
    QString number;      // the reduced number
    QString crossNumber;
};
Search searchOf(const QString &userName, const QString &typed, const SearchResult &result,
                const QDateTime &at = QDateTime::currentDateTime());

// Writes the row of one search, with whether free units of its variant are on stock now. Recording
// must never cost the salesman his search: a failure is logged and swallowed, and false returned.
bool record(Store &store, const Search &search) noexcept;
bool record(Store &store, const QString &userName, const QString &typed, const SearchResult &result,
            const QDateTime &at = QDateTime::currentDateTime()) noexcept;

// Lines of the searches from `from` to `to` (inclusive) that were not sold, most asked first. A search
// counts as sold when a unit of its variant went into a client order on the search's day, or, for a
// search of `today`, when a basket holds a price row of that variant. Without `kind` every kind is
// listed. Directors and administrators only.
QList<Line> list(Store &store, const ActingUser &user, const QDate &from, const QDate &to,
                 std::optional<Kind> kind = std::nullopt, const QDate &today = QDate::currentDate());

// Deletes the rows of searches before `day`; returns how many went.
int purgeBefore(Store &store, const ActingUser &user, const QDate &day);

bool mayView(const QString &level);
QString refusedText();     // the level may not see lost demand

} // namespace LostDemand
