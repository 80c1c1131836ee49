#pragma once

#include "sales/PreorderBasket.h"
#include "shell/ActingUser.h"
#include "shell/ui/Dialogs.h"
#include "support/TestStore.h"

#include <QStringList>

// A small shop for the sales tests: two suppliers, groups on both sides of the discount limit (5),
// three clients and a discount.
//   AVT/FILTERS 30 % (cap 25), AVT/BRAKES 27 % (cap 22), AVT/LAMPS 3 % (cap 0), ELT/FILTERS 20 % (cap 15)
//   clients "Мотор" (СТО, 10 % on AVT/FILTERS), "Магистраль" (Партнер), "Иванов" (Частное лицо)
class SalesTest : public EngineTest
{
protected:
    void SetUp() override;

    static ActingUser manager() { return {QStringLiteral("ivanov"), QStringLiteral("M")}; }
    static ActingUser manager2() { return {QStringLiteral("petrenko"), QStringLiteral("M")}; }
    static ActingUser director() { return {QStringLiteral("director"), QStringLiteral("D")}; }
    static ActingUser admin() { return {QStringLiteral("Admin"), QStringLiteral("A")}; }
    static ActingUser accountant() { return {QStringLiteral("buh"), QStringLiteral("B")}; }

    static PriceLine oilFilter();  // AVT / FILTERS, 120.345 -> 120.35
    static PriceLine brakePads();  // AVT / BRAKES, 800.00
    static PriceLine lamp();       // AVT / LAMPS, 15.50

    qint64 motor = 0, partner = 0, person = 0;

    int storedDiscount(qint64 client, const char *code, const char *supplier);
    QString states(qint64 client);
};

// Answers the message boxes of a window test and records what they said.
class FakeDialogs : public Dialogs
{
public:
    bool answer = true;
    QStringList questions, infos, warnings, errors;
    bool question(QWidget *, const QString &text) override
    {
        questions << text;
        return answer;
    }
    void information(QWidget *, const QString &text) override { infos << text; }
    void warning(QWidget *, const QString &text) override { warnings << text; }
    void error(QWidget *, const QString &text) override { errors << text; }
};
