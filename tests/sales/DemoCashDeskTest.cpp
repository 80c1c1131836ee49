#include "demo/DemoCashDesk.h"
#include "store/RowWriter.h"
#include "store/Transaction.h"
#include "support/TestStore.h"

class DemoCashDeskTest : public EngineTest
{
};

// The demo's cheque sells three catalogue rows, the second twice. On PostgreSQL a write issued while the
// price rows were still being read used to discard the rest of them: the cheque ended after one unit.
TEST_P(DemoCashDeskTest, TheChequeSellsEveryRowItRead)
{
    {
        Transaction tx(store());
        for (const char *part : {"A1", "B2", "C3", "D4"})
            RowWriter::insert(store(), QStringLiteral("price"),
                              {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                               {QStringLiteral("PARTNUMBER"), QString::fromLatin1(part)},
                               {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                               {QStringLiteral("PARTNAME"), QStringLiteral("Деталь")},
                               {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")},
                               {QStringLiteral("ROZNICA"), qlonglong(1200000)}});
        RowWriter::insert(store(), QStringLiteral("clients"),
                          {{QStringLiteral("NAME"), QStringLiteral("Петров")},
                           {QStringLiteral("TYPE"), QStringLiteral("Частное лицо")}});
        tx.commit();
    }
    DemoCashDesk::fill(store(), QStringLiteral("ivanov"));
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("STATE = 'N'")), 4);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("STATE = 'N' AND PARTNUMBER = 'B2'")),
              2);
    EXPECT_EQ(count(store(), QStringLiteral("operation"), QStringLiteral("OPERATION LIKE 'Add oplata nal%'")),
              4);
}

INSTANTIATE_ENGINES(DemoCashDeskTest);
