#pragma once

#include "store/UnitState.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

class Store;

// One batch transition of stock units: the units of the list that are still in one of `from` move to
// `to`; `set` columns take their values, `clear` columns are cleared; each moved unit gets one operation
// log row when `logText` is given. Used by every operation that changes unit states.
struct UnitMove
{
    UnitState::StateSet from;
    std::optional<UnitState::State> to; // nullopt: the state stays
    QList<QPair<QString, QVariant>> set = {};
    QStringList clear = {};
    QString logText = {};
    QString manager = {};
    // Only units of this client move (operations a client window starts for its current client).
    std::optional<qint64> client = std::nullopt;
    // Every listed unit must move: when another workstation has changed one of them, the whole move is
    // refused with staleListRefusal() and nothing changes.
    bool requireAll = false;
};

class UnitTransitions
{
public:
    // Runs in one transaction (a savepoint inside the caller's); any number of RECNO values, bound in
    // chunks. Returns the RECNO values that moved, in ascending order.
    static QList<qint64> apply(Store &store, const QList<qint64> &recnos, const UnitMove &move);

    // The refusal when fewer units changed than the user was shown: another workstation changed them
    // meanwhile, so the whole action is rolled back. Every stale list of the system says this.
    static QString staleListRefusal();

    // The value a cleared column takes: 01.01.1900 for dates, blank for text, 0 for numbers.
    static QVariant clearedValue(const QString &column);
    // The same refusal where fewer document rows changed than the user was shown.
    static QString staleText() { return staleListRefusal(); }
};
