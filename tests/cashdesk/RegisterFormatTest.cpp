/*
 * Checks the pure formatting helpers of the cash desk. RegisterStatus::text turns a register
 * status code into a message that depends on which column, meaning which kind of call, asked.
 * ChequeFormat builds the Datecs article line, the MiniFp article code, the VAT-inclusive line
 * price and the short decimal used in status lines. The examples use fixed numbers so that each
 * rounding or cutting rule shows in one expected string.
 */
#include "cashdesk/ChequeFormat.h"
#include "cashdesk/RegisterStatus.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

Money m(const char *text) { return Money::parse(QString::fromLatin1(text)); }

// Status 1 reads "Ok" for Open, Link and Article but a different text for Cancel and Payment. -1
// and -5 differ between columns. 0, -6, 2 and any code not listed give the unknown text in every
// column.
TEST(RegisterStatus, EveryCodeOfEveryColumnAndTheRestUnknown)
{
    using C = RegisterStatus::Column;
    const QString u = QStringLiteral("неизвестная ошибка");
    const QString port = QStringLiteral("неверный # порта или порт не подключен");
    const QString logical = QStringLiteral("неверный логический номер ЭККА");
    const QString mode = QStringLiteral("неверно установлен режим ЭККА");
    const QString link = QStringLiteral("нет связи с ЭККА");
    struct Row
    {
        int status;
        QString open, link, article, cancel, payment;
    };
    const Row rows[] = {
        {1, QStringLiteral("Ok"), QStringLiteral("Ok"), QStringLiteral("Ok"), QStringLiteral("произведена"),
         QStringLiteral("произведена")},
        {-1, QStringLiteral("неверный номер порта"), port, QStringLiteral("неверный номер порта"), port, port},
        {-2, QStringLiteral("неверно указана скорость"), logical, logical, logical, logical},
        {-3, QStringLiteral("порт занят"), u, u, u, u},
        {-4, QStringLiteral("невозможно создать блок управления устройством"), u, mode, mode, mode},
        {-5, QStringLiteral("ошибка установки параметров порта"), u, QStringLiteral("ошибка в формате строки Article"), u,
         QStringLiteral("ошибка в величине надбавки/скидки")},
        {-8, u, link, link, link, link},
        {0, u, u, u, u, u},
        {-6, u, u, u, u, u},
        {2, u, u, u, u, u},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.status);
        EXPECT_EQ(RegisterStatus::text(C::Open, r.status), r.open);
        EXPECT_EQ(RegisterStatus::text(C::Link, r.status), r.link);
        EXPECT_EQ(RegisterStatus::text(C::Article, r.status), r.article);
        EXPECT_EQ(RegisterStatus::text(C::Cancel, r.status), r.cancel);
        EXPECT_EQ(RegisterStatus::text(C::Payment, r.status), r.payment);
    }
}

TEST(ChequeFormat, DatecsArticleLineKeepsItsNineFieldsWhateverTheLocale)
{
    // Formatting must not follow a locale with a decimal comma.
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    // The line is the fixed 100, the name, the price with two decimals and the quantity with
    // three, followed by the fixed "1;1;1;0;0;". A reversal only negates the quantity.
    EXPECT_EQ(ChequeFormat::datecsArticle(QStringLiteral("name"), m("123.40"), 2),
              QStringLiteral("100;name;123.40;2.000;1;1;1;0;0;"));
    EXPECT_EQ(ChequeFormat::datecsArticle(QStringLiteral("name"), m("123.40"), 2, true),
              QStringLiteral("100;name;123.40;-2.000;1;1;1;0;0;"));
    EXPECT_EQ(ChequeFormat::datecsArticle(QStringLiteral("Лампа"), m("1234567.5"), 12),
              QStringLiteral("100;Лампа;1234567.50;12.000;1;1;1;0;0;"));
    // Cut to 22 characters; a ";" in the name would add a field.
    EXPECT_EQ(ChequeFormat::datecsArticle(QStringLiteral("Фильтр;масляный W712/75 (оригинал)"), m("0.04"), 1),
              QStringLiteral("100;Фильтр масляный W712/7;0.04;1.000;1;1;1;0;0;"));
    // The default locale is restored so that later tests do not format with a decimal comma.
    QLocale::setDefault(QLocale::c());
}

TEST(ChequeFormat, ArticleCodeOfTheMiniFp)
{
    // Going by the two examples, the code is a leading 1, the two-digit year and the last four
    // cheque digits. Minutes and seconds follow, then the position in three digits. So 2009,
    // cheque 12, 14:35:07 and position 1 give 1 09 0012 3507 001.
    const QString prefix = ChequeFormat::articleCodePrefix(QDate(2009, 3, 1), 12, QTime(14, 35, 7));
    EXPECT_EQ(ChequeFormat::articleCode(prefix, 1), QStringLiteral("10900123507001"));
    // Cheque numbers past 9999 keep their last four digits; the code stays 14 digits long.
    const QString big = ChequeFormat::articleCodePrefix(QDate(2026, 12, 13), 123456, QTime(9, 5, 0));
    EXPECT_EQ(ChequeFormat::articleCode(big, 27), QStringLiteral("12634560500027"));
}

TEST(ChequeFormat, LinePriceRoundsTheUnitsVatHalfUp)
{
    struct Case
    {
        const char *net;
        int percent;
        const char *gross;
    } cases[] = {
        {"97.75", 20, "117.30"}, {"0.03", 20, "0.04"}, {"0.02", 20, "0.02"}, {"0.69", 20, "0.83"}, {"10.00", 0, "10.00"},
        {"0.05", 7, "0.05"},     {"0.08", 7, "0.09"},
    };
    // Examples: 97.75 × 1.20 = 117.30 exactly; 0.69 × 1.20 = 0.828 gives 0.83; 0.03 gives 0.036,
    // which becomes 0.04; 0.08 at 7% gives 0.0856, which becomes 0.09; 0.05 at 7% gives 0.0535,
    // which stays 0.05.
    for (const Case &c : cases)
        EXPECT_EQ(ChequeFormat::linePrice(m(c.net), c.percent), m(c.gross)) << c.net << " at " << c.percent;
}

TEST(ChequeFormat, ShortDecimalForStatusLines)
{
    // Trailing zeros and a bare fraction are dropped, the separator is a comma, and 1000 has no
    // grouping.
    EXPECT_EQ(ChequeFormat::shortDecimal(m("2")), QStringLiteral("2"));
    EXPECT_EQ(ChequeFormat::shortDecimal(m("123.40")), QStringLiteral("123,4"));
    EXPECT_EQ(ChequeFormat::shortDecimal(m("246.85")), QStringLiteral("246,85"));
    EXPECT_EQ(ChequeFormat::shortDecimal(m("1000")), QStringLiteral("1000"));
}

} // namespace
