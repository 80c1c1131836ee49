#pragma once

#include "ReportTestSupport.h"
#include "support/TestStore.h"

#include <QDate>
#include <QString>

// A small shop for the income, register, yearly and supplier balance reports, run on 05.03.2026
// (ReportTest::fixedNow): units in every state, two clients and two suppliers of the same name, a cash
// sale and a bank sale each returned, a transport line, incoming invoices of both series (two with the
// same supplier number), returns and payments to suppliers, and sales on both sides of the year's end.
class SecondHalfReports : public EngineTest {
protected:
    struct Unit {
        const char *supplier = "BOS";
        const char *part = "A100";
        const char *group = "FLT";
        const char *name = "Фильтр масляный";
        const char *state = "S";
        const char *purchase = "0";
        const char *client = "0";
        const char *retail = "0";
        qint64 clientNr = 0;
        int discount = 0;
        QDate paid {};
        QDate issued {};
        const char *note = "";
        const char *cheque = "";
        const char *invoiceType = "ПН";
    };

    void unit(const Unit &u, int count = 1);
    qint64 client(const QString &name, const QString &type, const QString &manager = {}, int kredit = 0);
    void supplier(const QString &code, const QString &name);
    void group(const QString &code, const QString &supplier, const QString &name);
    void incomingInvoice(const char *type, const QDate &date, const char *number, const char *supplier,
        const char *supplierNumber, const char *goods, const char *vat, const char *transport);
    void returnNote(const char *type, const QDate &date, const char *number, const char *supplier,
        const char *goods, const char *vat);
    void payment(const char *type, const QDate &date, const char *number, const char *supplier,
        const char *sum, const char *note);

    void fillShop();

    // Runs a report with the values a user leaves in its dialog, or the given ones.
    QString run(const char *action, const QDate &begin = {}, const QDate &end = {},
        const QString &supplier = {}, const QString &clientType = {}, int vatPercent = 20);
    QString runText(const char *action, const QDate &begin = {}, const QDate &end = {},
        const QString &supplier = {}, const QString &clientType = {}, int vatPercent = 20);
    void expectFile(const QString &path, const char *expectedName);

    qint64 m_ivanovPrivate = 0, m_ivanovWorkshop = 0, m_partner = 0;
};

// The lines of a report text without their CR LF.
QStringList reportLines(const QString &text);
