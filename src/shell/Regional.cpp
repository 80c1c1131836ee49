#include "shell/Regional.h"

#include "store/Money.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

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

QString formatDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return date.toString(dateFormat());
    // Long reports print a date or two on every line; the calendar's general formatter costs a microsecond.
    const auto digit = [](int v) { return QChar(u'0' + v); };
    const QChar text[10] = {digit(day / 10),         digit(day % 10),        QLatin1Char('.'),
                            digit(month / 10),       digit(month % 10),      QLatin1Char('.'),
                            digit(year / 1000),      digit(year / 100 % 10), digit(year / 10 % 10),
                            digit(year % 10)};
    return QString(text, 10);
}
QString formatTime(const QTime &time) { return time.isValid() ? time.toString(longTimeFormat()) : QString(); }

QString formatNumber(double value, int decimals, bool thousands)
{
    // Reports format a ratio on every line: the digits are copied once into the result.
    const QString plain = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    const qsizetype wholeEnd = dot < 0 ? plain.size() : dot;
    // A value that rounds to zero has no sign.
    const bool negative
        = value < 0 && std::any_of(plain.begin(), plain.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    QString out;
    out.reserve(plain.size() + plain.size() / 3 + 2);
    if (negative)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < wholeEnd; ++i) {
        if (thousands && i > 0 && (wholeEnd - i) % 3 == 0)
            out += thousandsSeparator();
        out += plain[i];
    }
    if (dot >= 0 && dot + 1 < plain.size()) {
        out += decimalSeparator();
        out += QStringView(plain).mid(dot + 1);
    }
    return out;
}

void appendMoney(QString &out, const Money &amount, int decimals, bool thousands)
{
    // Reports format every amount of every line through here: the digits are written straight into one
    // buffer, rounded half away from zero as Money rounds.
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    const std::int64_t raw = amount.raw();
    const bool below = raw < 0;
    const std::uint64_t magnitude = below ? 0ULL - std::uint64_t(raw) : std::uint64_t(raw);
    std::uint64_t v = magnitude / std::uint64_t(unit);
    if ((magnitude % std::uint64_t(unit)) * 2 >= std::uint64_t(unit))
        ++v;
    // An amount that rounds to zero has no sign.
    const bool negative = below && v > 0;
    char16_t buffer[48];
    char16_t *p = std::end(buffer);
    for (int i = 0; i < decimals; ++i, v /= 10)
        *--p = char16_t(u'0' + v % 10);
    if (decimals > 0)
        *--p = decimalSeparator().unicode();
    int digits = 0;
    do {
        if (thousands && digits > 0 && digits % 3 == 0)
            *--p = thousandsSeparator().unicode();
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
        ++digits;
    } while (v > 0);
    if (negative)
        *--p = u'-';
    out.append(reinterpret_cast<const QChar *>(p), std::end(buffer) - p);
}

QString formatMoney(const Money &amount, int decimals, bool thousands)
{
    QString out;
    appendMoney(out, amount, decimals, thousands);
    return out;
}

QString formatCurrency(const Money &amount) { return formatMoney(amount) + QLatin1Char(' ') + currency(); }

QString formatCount(qint64 count)
{
    const QString digits = QString::number(count < 0 ? 0ULL - quint64(count) : quint64(count));
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (count < 0)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += thousandsSeparator();
        out += digits[i];
    }
    return out;
}

QString formatLongDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(monthNamesGenitive().at(date.month() - 1)).arg(date.year());
}

void apply()
{
    // The screens speak Russian, so the widgets' own names (the calendar's months and days) are Russian too;
    // the number and date formats above are applied by our own formatters, which never follow the
    // workstation.
    QLocale locale(QLocale::Russian, QLocale::Ukraine);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
}

} // namespace Regional
