/*
 * Sets up the data that the invoice tests rely on, on top of EngineTest's store, and offers
 * helpers around it. addInvoice() and post() call IncomingInvoices as the accountant with a fixed
 * today. unit() inserts warehouse unit rows, and units() reads them back as text. SetUp must run
 * before any helper, because it fills settings, suppliers and price rows, and it stores the two
 * client ids in motor and ivanov. Derived fixtures call this SetUp first and return early when the
 * test is skipped.
 */
#pragma once

#include "purchasing/IncomingInvoices.h"
#include "shell/ActingUser.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "support/TestStore.h"

#include <tuple>

// A small shop for the invoice tests, shared by the purchasing and exchange test programs.
// VAT 20 %. Suppliers AVT "Автотехника" and ELT "Электра". AVT's price list:
//   OC90 in FLT (90.00) and FLT2 (95.00), GDB1330 in BRK (500.00), FREE1 in FLT at 0.00, OLD1 retired;
// ELT lists OC90 in FLT too. Clients "Мотор" and "Иванов".
class InvoiceTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        Store &s = store();
        // VAT at 20 % is what the VAT and total checks in the tests are computed from.
        s.execute(QStringLiteral("UPDATE settings SET NDS = 20"));
        for (auto [code, name, ipn] : {std::tuple{"AVT", "Автотехника", "1234567890"},
                                       std::tuple{"ELT", "Электра", "9876543210"}})
            RowWriter::insert(s, QStringLiteral("supplier"),
                              {{QStringLiteral("SUPPLIER"), QString::fromUtf8(code)},
                               {QStringLiteral("NAME"), QString::fromUtf8(name)},
                               {QStringLiteral("IPN"), QString::fromUtf8(ipn)}});
        // Each price row copies its price into ROZNICA as well, so list and retail price are
        // equal. All OC90 rows share one CROSSNUMBER across groups and suppliers.
        struct P { const char *supplier, *part, *group, *name, *cross, *price; };
        for (const P &p : {P{"AVT", "OC90", "FLT", "Фильтр масляный", "0000000001", "90"},
                           P{"AVT", "OC90", "FLT2", "Фильтр масляный (2)", "0000000001", "95"},
                           P{"AVT", "GDB1330", "BRK", "Колодки тормозные", "0000000002", "500"},
                           P{"AVT", "FREE1", "FLT", "Образец", "0000000003", "0"},
                           P{"AVT", "OLD1", "FLT", "Снят с продажи", "0000000000", "10"},
                           P{"ELT", "OC90", "FLT", "Фильтр ELT", "0000000001", "80"}})
            RowWriter::insert(s, QStringLiteral("price"),
                              {{QStringLiteral("SUPPLIER"), QString::fromUtf8(p.supplier)},
                               {QStringLiteral("PARTNUMBER"), QString::fromUtf8(p.part)},
                               {QStringLiteral("GROUPCODE"), QString::fromUtf8(p.group)},
                               {QStringLiteral("PARTNAME"), QString::fromUtf8(p.name)},
                               {QStringLiteral("CROSSNUMBER"), QString::fromUtf8(p.cross)},
                               {QStringLiteral("PRICE"), QVariant::fromValue(Money::parse(QString::fromUtf8(p.price)))},
                               {QStringLiteral("ROZNICA"), QVariant::fromValue(Money::parse(QString::fromUtf8(p.price)))}});
        // Ids returned by insertReturning; unit() takes them as CLIENT_NR, with 0 meaning no
        // client.
        motor = client("Мотор");
        ivanov = client("Иванов");
    }

    // The names and levels match the salesman rows that the command-line test inserts, so library
    // calls and CLI calls act as the same users.
    static ActingUser accountant() { return {QStringLiteral("buh"), QStringLiteral("B")}; }
    static ActingUser manager() { return {QStringLiteral("ivanov"), QStringLiteral("M")}; }
    // A fixed today keeps the results that depend on the date independent of the clock.
    static QDate today() { return QDate(2026, 12, 13); }
    static Money money(const char *text) { return Money::parse(QString::fromUtf8(text)); }

    qint64 client(const char *name)
    {
        return RowWriter::insertReturning(store(), QStringLiteral("clients"),
                                          {{QStringLiteral("NAME"), QString::fromUtf8(name)},
                                           {QStringLiteral("TYPE"), QStringLiteral("СТО")}},
                                          QStringLiteral("ID"));
    }

    // By default this adds an AVT invoice of type ПР dated 02.03.2026 without transport. The
    // remaining header fields stay unset, and the returned key feeds post().
    InvoiceKey addInvoice(const char *supplierNumber, QDate date = QDate(2026, 3, 2), const char *supplier = "AVT",
                          const char *type = "ПР", Money transport = Money())
    {
        return IncomingInvoices::add(store(), accountant(), QString::fromUtf8(type),
                                     {date, QString::fromUtf8(supplier), QString::fromUtf8(supplierNumber),
                                      std::nullopt, transport, Money()},
                                     today());
    }

    // The price is parsed from text through money(), and the last line field is left empty.
    LinePosted post(const InvoiceKey &key, const char *part, const char *group, int count, const char *price)
    {
        return IncomingInvoices::postLine(store(), accountant(), key,
                                          {QString::fromUtf8(part), QString::fromUtf8(group), count,
                                           money(price), std::nullopt});
    }

    // A unit row; `extra` overrides or adds columns.
    qint64 unit(const char *state, const char *part = "OC90", const char *group = "FLT", qint64 clientNr = 0,
                const char *cost = "0", const Row &extra = {})
    {
        // Default unit: supplier AVT, no client, with cost 0 before VAT; extra is appended after
        // these columns.
        Row r = {{QStringLiteral("STATE"), QString::fromLatin1(state)},
                 {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                 {QStringLiteral("PARTNUMBER"), QString::fromUtf8(part)},
                 {QStringLiteral("GROUPCODE"), QString::fromUtf8(group)},
                 {QStringLiteral("PARTNAME"), QStringLiteral("Фильтр масляный")},
                 {QStringLiteral("CLIENT_NR"), clientNr},
                 {QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(money(cost))}};
        // Returns the RECNO of the new row, which tests use to read its STATE back.
        return RowWriter::insertReturning(store(), QStringLiteral("skltovar"), r + extra, QStringLiteral("RECNO"));
    }

    // One text per unit row: "RECNO:STATE:SUPPLIER:cost:invoice number:invoice date", in RECNO order.
    QStringList units(const QString &where = QStringLiteral("1 = 1"))
    {
        // where is pasted into the SQL as it is; the default "1 = 1" selects every unit.
        SqlQuery q(store(), QStringLiteral("SELECT RECNO, STATE, SUPPLIER, PRICE_WO_NDS_VHOD, PRIH_NAKL_NUM, "
                                           "PRIH_NAKL_DATA FROM skltovar WHERE ")
                                + where + QStringLiteral(" ORDER BY RECNO"));
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(q.integer(QStringLiteral("RECNO")))
                       .arg(q.text(QStringLiteral("STATE")), q.text(QStringLiteral("SUPPLIER")),
                            q.money(QStringLiteral("PRICE_WO_NDS_VHOD")).toPlainString(),
                            q.text(QStringLiteral("PRIH_NAKL_NUM")),
                            q.date(QStringLiteral("PRIH_NAKL_DATA")).toString(Qt::ISODate));
        return out;
    }

    // Both stay 0 until SetUp has inserted the clients.
    qint64 motor = 0, ivanov = 0;
};
