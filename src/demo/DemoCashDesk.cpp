/*
 * Seeds the demo database with one cash sale and points the cash desk configuration at a register
 * simulator on this machine. fill() finds a private client and draws a delivery note number and a
 * cheque number. It then copies up to three catalogue price rows into sold units under those
 * numbers and logs a cash payment for each unit. configure() fills only settings that are still
 * unset, and hint() builds the matching message from the same port constant.
 */
#include "demo/DemoCashDesk.h"

#include "shell/Config.h"
#include "store/Counters.h"
#include "store/OperationLog.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/UnitState.h"

#include <QDate>

namespace DemoCashDesk {

void fill(Store &store, const QString &manager)
{
    // Picks the first client of type private person by ID; ID > 0 leaves out any row with ID 0 or
    // below. When there is none, clientId stays 0 and the units are written with CLIENT_NR 0.
    SqlQuery client(store,
                    QStringLiteral("SELECT ID FROM clients WHERE TYPE = :t AND ID > 0 ORDER BY ID LIMIT 1"));
    client.bind(QStringLiteral("t"), QStringLiteral("Частное лицо")).exec();
    const qint64 clientId = client.next() ? client.integer(QStringLiteral("ID")) : 0;
    client.next(); // the result is finished before the next statement runs
    // A unit reaches a cheque only after it was issued, so the sale carries its delivery note too.
    const QString note = Counters::format(Counters::next(store, Counter::RashNakl));
    const QString cheque = Counters::format(Counters::next(store, Counter::Cheque));
    const QDate today = QDate::currentDate();

    // Three price rows of the catalogue, the second one sold twice; retail prices include VAT at 20 %.
    SqlQuery prices(
        store,
        QStringLiteral(
            "SELECT SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, PRICE, "
            "ROZNICA FROM price WHERE ROZNICA > 0 ORDER BY PARTNUMBER, SUPPLIER, GROUPCODE LIMIT 3"));
    prices.exec();
    // Read whole before anything is written: on PostgreSQL a statement run while rows are still pending
    // on the connection discards them.
    struct Line
    {
        QString supplier, part, group, name, cross;
        // price is the purchase price; retail is kept without VAT once it has been read.
        Money price, retail;
    };
    QList<Line> lines;
    // ROZNICA has its VAT taken out as 100/120, so a retail price of 138.00 becomes 115.00. Fewer
    // than three priced rows simply give fewer lines and fewer units.
    while (prices.next())
        lines.append({prices.text(QStringLiteral("SUPPLIER")), prices.text(QStringLiteral("PARTNUMBER")),
                      prices.text(QStringLiteral("GROUPCODE")), prices.text(QStringLiteral("PARTNAME")),
                      prices.text(QStringLiteral("CROSSNUMBER")), prices.money(QStringLiteral("PRICE")),
                      prices.money(QStringLiteral("ROZNICA")).mulDivToKopecks(100, 120)});
    for (int line = 0; line < lines.size(); ++line) {
        const Line &l = lines[line];
        const Money retail = l.retail;
        // Each line gets one unit, except the second, which gets two. Three lines therefore give
        // four skltovar rows.
        for (int unit = 0; unit < (line == 1 ? 2 : 1); ++unit) {
            // The returned RECNO ties the log entry to this exact unit. The client price equals
            // the retail price, so no discount applies. The order date is yesterday, and issue and
            // payment are today.
            const qint64 recno = RowWriter::insertReturning(
                store, QStringLiteral("skltovar"),
                {{QStringLiteral("SUPPLIER"), l.supplier},
                 {QStringLiteral("PARTNUMBER"), l.part},
                 {QStringLiteral("GROUPCODE"), l.group},
                 {QStringLiteral("PARTNAME"), l.name},
                 {QStringLiteral("CROSSNUMBER"), l.cross},
                 {QStringLiteral("STATE"), UnitState::letter(UnitState::State::PaidCash)},
                 {QStringLiteral("SO_SKLADA"), QStringLiteral("WH0")},
                 {QStringLiteral("CLIENT_NR"), clientId},
                 {QStringLiteral("MANAGER"), manager},
                 {QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(l.price)},
                 {QStringLiteral("PRICE_WO_NDS_ROZN"), QVariant::fromValue(retail)},
                 {QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(retail)},
                 {QStringLiteral("ORDER_DATA"), today.addDays(-1)},
                 {QStringLiteral("RASH_NAKL_NUM"), note},
                 {QStringLiteral("D_POLUCHENIA_CL"), today},
                 {QStringLiteral("D_OPLATY_CL_ORIENTIR"), today},
                 {QStringLiteral("D_OPLATY_CL"), today},
                 {QStringLiteral("CHEQUE_NR"), cheque}},
                QStringLiteral("RECNO"));
            // Writes one log entry per unit, all under the same cheque and client.
            OperationLog::append(store, manager, OperationLog::addCashPayment(cheque, clientId), recno);
        }
    }
}

void configure(Config &config)
{
    // A register kind other than 0 that is already configured is left as it is.
    if (config.ekka() == 0)
        config.setValue(QStringLiteral("EKKA"), 1);
    if (config.value(QStringLiteral("EKKAHost")).toString().isEmpty())
        config.setValue(QStringLiteral("EKKAHost"), QStringLiteral("127.0.0.1:%1").arg(simulatorPort));
}

QString hint()
{
    // Both %1 markers get the same port, because arg() replaces every occurrence of the lowest
    // marker.
    return QStringLiteral("Касса: симулятор ЭККА на 127.0.0.1:%1, запуск: detalix-cli register-sim --port %1")
        .arg(simulatorPort);
}

} // namespace DemoCashDesk
