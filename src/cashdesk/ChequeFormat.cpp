/*
 * Turns cheque lines into the exact texts and codes the two registers take. Amounts come from
 * Money's plain form with ".", and only the status text uses the program's decimal separator.
 */
#include "cashdesk/ChequeFormat.h"

#include "shell/Regional.h"
#include "store/Vat.h"

namespace ChequeFormat {

Money linePrice(Money priceWithoutVat, int vatPercent)
{
    // 100.00 net at 20% gives 100.00 plus the rounded VAT of 20.00, which is 120.00.
    return priceWithoutVat + Vat(vatPercent).taxRounded(priceWithoutVat);
}

QString datecsArticle(const QString &partName, Money unitPrice, qint64 count, bool reversal)
{
    QString name = partName.left(22);
    name.replace(QLatin1Char(';'), QLatin1Char(' '));
    // A count of 2 becomes "2.000", or "-2.000" for a reversal.
    const QString quantity = QStringLiteral("%1%2.000").arg(reversal ? QStringLiteral("-") : QString()).arg(count);
    return QStringLiteral("100;%1;%2;%3;1;1;1;0;0;").arg(name, unitPrice.toPlainString(2), quantity);
}

QString articleCodePrefix(const QDate &today, qint64 chequeNumber, const QTime &time)
{
    // The last two characters of the "dd.MM.yyyy" form are the year's last two digits. A cheque
    // numbered 12345 contributes "2345".
    const QString year = today.toString(QStringLiteral("dd.MM.yyyy")).right(2);
    // Cheque numbers outgrow four digits; the code has room for the last four only.
    const QString cheque = QStringLiteral("%1").arg(chequeNumber % 10000, 4, 10, QLatin1Char('0'));
    // "HH:mm:ss" cut to its last five characters is "mm:ss"; with the colon removed, 10:15:42
    // gives "1542". Together that is 1+2+4+4 = 11 digits.
    QString minutesSeconds = time.toString(QStringLiteral("HH:mm:ss")).right(5);
    minutesSeconds.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
    return QStringLiteral("1") + year + cheque + minutesSeconds;
}

QString articleCode(const QString &prefix, int line)
{
    return prefix + QStringLiteral("%1").arg(line, 3, 10, QLatin1Char('0'));
}

QString fiscalName(const QString &partName) { return partName.left(46); }

QString shortDecimal(Money amount)
{
    // Four decimals, with trailing zeros and a bare point removed: 123.4000 becomes "123.4" and
    // 2.0000 becomes "2".
    QString text = amount.toPlainString(4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text.replace(QLatin1Char('.'), Regional::decimalSeparator());
}

} // namespace ChequeFormat
