#include "exchange/KeyFilter.h"

#include <QByteArray>
#include <gtest/gtest.h>

// A filter that forgot a key would make the import add a part the dictionary already has; one that says
// "perhaps" too often would spare nothing.
TEST(KeyFilter, NeverLosesAKeyAndRarelyClaimsAnAbsentOne)
{
    const int n = 100000;
    KeyFilter f(n);
    for (int i = 0; i < n; ++i)
        f.add(QByteArray("K") + QByteArray::number(i * 7 + 13) + "-" + QByteArray::number(i % 97));
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(f.mayContain(QByteArray("K") + QByteArray::number(i * 7 + 13) + "-" + QByteArray::number(i % 97))) << i;
    int claimed = 0;
    for (int i = 0; i < n; ++i)
        claimed += f.mayContain(QByteArray("Z") + QByteArray::number(i));
    EXPECT_LT(claimed, n / 50); // about 1 % expected at ten bits a key
    EXPECT_FALSE(KeyFilter(0).mayContain(QByteArrayView("anything")));
}

#include "catalogue/cross/CrossNumbers.h"

#include <QList>
#include <QString>

TEST(CrossNumbers, FormatGivesTenDigitsWithLeadingZeros)
{
    const QList<QPair<qint64, QString>> cases = {{0, QStringLiteral("0000000000")},
                                                 {1, QStringLiteral("0000000001")},
                                                 {1234567, QStringLiteral("0001234567")},
                                                 {9999999999LL, QStringLiteral("9999999999")}};
    for (const auto &c : cases) {
        EXPECT_EQ(CrossNumbers::format(c.first), c.second);
        EXPECT_EQ(CrossNumbers::parse(c.second), c.first);
    }
}
