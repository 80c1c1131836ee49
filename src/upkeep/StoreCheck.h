#pragma once

#include <QList>
#include <QString>
#include <functional>

class Store;

// One broken invariant: the table, the row's key as the user would look it up, and what is wrong.
struct CheckProblem
{
    QString table;
    QString key;
    QString what;
    // "table key: what", the line `detalix-cli check` prints.
    QString line() const;
};

struct CheckResult
{
    QList<CheckProblem> problems;
    // Rows beyond the listed ones per rule ("… and N more"), so a store broken in bulk stays readable.
    QList<CheckProblem> summaries;
    int checksRun = 0;
    bool ok() const { return problems.isEmpty(); }
};

// The invariants every store must hold whatever the workstations did or however a program died: the
// engine's own integrity, document numbers used once per series and never above their counter, units whose
// columns match their state, invoice and return-note totals equal to their goods, price rows backed by the
// cross dictionary, basket lines of existing users. Only reads; the caller decides what to do about a fault.
class StoreCheck
{
public:
    using Progress = std::function<void(const QString &stage)>;

    // Rows listed per rule before the rest is summed up in one line.
    static constexpr int listedPerRule = 20;

    static CheckResult run(Store &store, const Progress &progress = {});
};
