/*
 * Test helpers shared by the shell tests. RecordingDialogs replaces the Dialogs interface: it
 * records the kind and text of each message box in call order and gives every question the one
 * configurable answer. addUser writes a row to the salesman table, and logManagers reads the
 * operation log back, both through SqlQuery.
 */
#pragma once

#include "shell/Session.h"
#include "shell/Startup.h"
#include "shell/ui/Dialogs.h"
#include "store/Passwords.h"
#include "store/SqlQuery.h"
#include "support/TestStore.h"

#include <QStringList>

// Answers every message box and remembers what was shown.
class RecordingDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind;
        QString text;
    };
    QList<Shown> shown;
    // question returns this on every call, so a test can change it between calls to take either
    // branch.
    bool answer = true;

    bool question(QWidget *, const QString &text) override
    {
        shown.push_back({QStringLiteral("question"), text});
        return answer;
    }
    void information(QWidget *, const QString &text) override
    {
        shown.push_back({QStringLiteral("information"), text});
    }
    void warning(QWidget *, const QString &text) override
    {
        shown.push_back({QStringLiteral("warning"), text});
    }
    void error(QWidget *, const QString &text) override { shown.push_back({QStringLiteral("error"), text}); }
};

inline void addUser(Store &store, const QString &name, const QString &level, const QString &password)
{
    SqlQuery q(store,
               QStringLiteral("INSERT INTO salesman (NAME, FLN, PASS, LEVEL) VALUES (:n, :f, :p, :l)"));
    // The PASS column gets Passwords::hash of the password, not the plain text, and FLN is the
    // name with " И.О." appended, e.g. "Admin" gives "Admin И.О.".
    q.bind(QStringLiteral("n"), name)
        .bind(QStringLiteral("f"), name + QStringLiteral(" И.О."))
        .bind(QStringLiteral("p"), Passwords::hash(password))
        .bind(QStringLiteral("l"), level)
        .exec();
}

// Log rows with this text, as "MANAGER" strings.
inline QStringList logManagers(Store &store, const QString &text)
{
    // Sorting on OPER_DATETIME returns the managers in log order, and the list is empty when no
    // row has this OPERATION text.
    SqlQuery q(store,
               QStringLiteral("SELECT MANAGER FROM operation WHERE OPERATION = :t ORDER BY OPER_DATETIME"));
    q.bind(QStringLiteral("t"), text).exec();
    QStringList list;
    while (q.next())
        list << q.text(QStringLiteral("MANAGER"));
    return list;
}
