#include "shell/Regional.h"

#include "store/Money.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace Regional {

QString currency() { return QStringLiteral("грн."); }
QString dateFormat() { return QStringLiteral("dd.MM.yyyy"); }
QString longTimeFormat() { return QStringLiteral("HH:mm:ss"); }
QChar decimalSeparator() { return QLatin1Char(','); }
QChar thousandsSeparator() { return QLatin1Char(' '); }

const QStringList &monthNamesGenitive()
{
    static const QStringList names = {
        QStringLiteral("Січня"),   QStringLiteral("Лютого"),  QStringLiteral("Березня"),  QStringLiteral("Квітня"),
        QStringLiteral("Травня"),  QStringLiteral("Червня"),  QStringLiteral("Липня"),    QStringLiteral("Серпня"),
        QStringLiteral("Вересня"), QStringLiteral("Жовтня"),  QStringLiteral("Листопада"), QStringLiteral("Грудня")};
    return names;
}

QString formatDate(const QDate &date) { return date.isValid() ? date.toString(dateFormat()) : QString(); }
QString formatTime(const QTime &time) { return time.isValid() ? time.toString(longTimeFormat()) : QString(); }

namespace {

QString groupDigits(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += thousandsSeparator();
        out += digits[i];
    }
    return out;
}

QString assemble(bool negative, const QString &whole, const QString &fraction, bool thousands)
{
    QString s = thousands ? groupDigits(whole) : whole;
    if (!fraction.isEmpty())
        s += decimalSeparator() + fraction;
    return negative ? QLatin1Char('-') + s : s;
}

} // namespace

QString formatNumber(double value, int decimals, bool thousands)
{
    const QString plain = QString::number(std::fabs(value), 'f', decimals);
    const int dot = int(plain.indexOf(QLatin1Char('.')));
    const QString whole = dot < 0 ? plain : plain.left(dot);
    const QString fraction = dot < 0 ? QString() : plain.mid(dot + 1);
    const bool negative = value < 0 && plain.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return assemble(negative, whole, fraction, thousands);
}

QString formatMoney(const Money &amount, int decimals, bool thousands)
{
    QString plain = amount.toPlainString(decimals);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const int dot = int(plain.indexOf(QLatin1Char('.')));
    return assemble(negative, dot < 0 ? plain : plain.left(dot), dot < 0 ? QString() : plain.mid(dot + 1), thousands);
}

QString formatCurrency(const Money &amount) { return formatMoney(amount) + QLatin1Char(' ') + currency(); }

QString formatLongDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(monthNamesGenitive().at(date.month() - 1)).arg(date.year());
}

void apply()
{
    // Ukrainian locale for names; the number and date formats above are applied by our own formatters,
    // which never follow the workstation.
    QLocale locale(QLocale::Ukrainian, QLocale::Ukraine);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
}

} // namespace Regional
