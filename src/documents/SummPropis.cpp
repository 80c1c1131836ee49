/*
 * Spells a money amount in Ukrainian words, with the hryvnias (or dollars) in words and the
 * kopecks (or cents) in digits or in words. Fixed word tables give the units, teens, tens and
 * hundreds, and each noun carries its three count forms and its gender. The main function splits
 * the whole part into groups of billions, millions, thousands and units, and spells each group
 * with its noun through group(). It then rounds the remaining fraction half to even and appends
 * the kopecks. An amount outside the accepted range, or a fraction that would round up to a whole
 * unit, throws UserError.
 */
#include "documents/SummPropis.h"

#include "shell/Regional.h"
#include "store/StoreError.h"

#include <array>
#include <cstdint>

namespace {

using Words = std::array<const char *, 10>;

// Index 0 is never spelled. The feminine "одна"/"дві" serve the feminine nouns (гривня, тисяча,
// копійка); the masculine nouns (мільйон, мільярд, долар, цент) take "один"/"два".
constexpr Words unitsFeminine = {"",       "одна ",  "дві ", "три ",   "чотири ",
                                 "п'ять ", "шість ", "сім ", "вісім ", "дев'ять "};
constexpr Words unitsMasculine = {"",       "один ",  "два ", "три ",   "чотири ",
                                  "п'ять ", "шість ", "сім ", "вісім ", "дев'ять "};
constexpr Words tens = {"",           "десять ",    "двадцять ", "тридцять ",   "сорок ",
                        "п'ятдесят ", "шістдесят ", "сімдесят ", "вісімдесят ", "дев'яносто "};
constexpr Words teens = {"",
                         "одинадцять ",
                         "дванадцять ",
                         "тринадцять ",
                         "чотирнадцять ",
                         "п'ятнадцять ",
                         "шістнадцять ",
                         "сімнадцять ",
                         "вісімнадцять ",
                         "дев'ятнадцять "};
constexpr Words hundreds = {"",         "сто ",     "двісті ", "триста ",   "чотириста ",
                            "п'ятсот ", "шістсот ", "сімсот ", "вісімсот ", "дев'ятсот "};

// A noun's three count forms, picked by formOf(), and its gender, which decides between
// "один"/"два" and "одна"/"дві".
struct Forms
{
    const char *form[3];
    bool masculine;
};

// Form 1 after a count ending in 1, form 2 after 2..4, form 3 otherwise (and after 11..19).
constexpr Forms kopecks = {{"копійка", "копійки", "копійок"}, false};
constexpr Forms cents = {{"цент США", "центи США", "центів США"}, true};
constexpr Forms hryvnias = {{"гривня ", "гривні ", "гривень "}, false};
constexpr Forms dollarsWords = {{"долар ", "долари ", "доларів "}, true};
constexpr Forms thousands = {{"тисяча ", "тисячі ", "тисяч "}, false};
constexpr Forms millions = {{"мільйон ", "мільйони ", "мільйонів "}, true};
constexpr Forms billions = {{"мільярд ", "мільярди ", "мільярдів "}, true};

// Exclusive limit, so the largest group spelled is 999 billions and group() never gets a count
// above 999.
constexpr std::int64_t Limit = 1000000000000LL; // 10^12 hryvnias, exclusive
constexpr int MaxLength = 257;

// Maps a last digit to a form index. For example, 21 ends in 1 and takes form 0 ("двадцять одна
// гривня"), 3 takes form 1 ("три гривні"), and 0 or 5..9 take form 2 ("п'ять гривень"). Callers
// handle 11..19 apart from this.
int formOf(int lastDigit)
{
    if (lastDigit == 1)
        return 0;
    if (lastDigit >= 2 && lastDigit <= 4)
        return 1;
    return 2;
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Spells a count of 0..999 followed by the noun in the form the count asks for.
QString group(int n, const Forms &noun)
{
    QString text;
    // Form 2 stays for 0, 10, 11..19 and round tens, because only the units branches change it.
    // For example, 215 gives "двісті п'ятнадцять гривень".
    int form = 2;
    if (n / 100 > 0) {
        text += u(hundreds[n / 100]);
        n %= 100;
    }
    const Words &units = noun.masculine ? unitsMasculine : unitsFeminine;
    if (n >= 20) {
        text += u(tens[n / 10]);
        const int d = n % 10;
        if (d > 0) {
            text += u(units[d]);
            form = formOf(d);
        }
    } else if (n >= 1 && n <= 9) {
        text += u(units[n]);
        form = formOf(n);
    } else if (n == 10) {
        text += u(tens[1]);
    } else if (n > 10) {
        text += u(teens[n - 10]);
    }
    return text + u(noun.form[form]);
}

} // namespace

QString SummPropis(Money amount, bool kopInDigits, bool dollars)
{
    const std::int64_t raw = amount.raw();
    if (raw < 0 || raw >= Limit * Money::Scale)
        throw UserError(
            QStringLiteral("Сумма прописью: сумма %1 вне допустимых пределов (от 0 до 999 999 999 999,99)")
                .arg(Regional::formatMoney(amount)));
    const Forms &main = dollars ? dollarsWords : hryvnias;
    const Forms &fraction = dollars ? cents : kopecks;

    QString text;
    std::int64_t rest = raw;
    struct Scale
    {
        std::int64_t size;
        const Forms *noun;
    };
    const Scale scales[] = {
        {1000000000LL, &billions}, {1000000LL, &millions}, {1000LL, &thousands}, {1, &main}};
    for (const Scale &s : scales) {
        // The count of this scale's units in what is left. For example, 1 234.56 gives 1 at the
        // thousands step and 234 at the units step ("двісті тридцять чотири гривні").
        const std::int64_t q = rest / s.size / Money::Scale;
        if (q > 0) {
            text += group(int(q), *s.noun);
            rest -= q * s.size * Money::Scale;
        } else if (s.noun == &main) {
            // An empty units group still names the currency.
            text += u(main.form[2]);
        }
    }

    // rest holds the fraction in ten-thousandths (0..9999); hundredths rounded half to even.
    std::int64_t k = rest / 100;
    const std::int64_t below = rest % 100;
    // For example, a fraction of 5650 gives k 56 with 50 below it, and 56 is even, so it stays 56;
    // 5750 rounds up to 58.
    if (below > 50 || (below == 50 && k % 2 == 1))
        ++k;
    // A fraction of 9950 or more rounds to 100 kopecks. Such an amount is refused rather than
    // carried into the whole units already spelled.
    if (k == 100)
        throw UserError(
            // The digits beyond the kopecks are what is wrong, so they are shown.
            QStringLiteral("Сумма прописью: сумма %1 не округлена до копеек").arg(Regional::formatMoney(amount, 4)));

    if (kopInDigits) {
        // Both branches of this choice give form 2 for k 0 ("00 копійок"), for 11..19 and for
        // round tens; 21 gives form 0.
        const int form = (k >= 11 && k <= 19) ? 2 : formOf(int(k % 10));
        text += QStringLiteral("%1 ").arg(k, 2, 10, QLatin1Char('0')) + u(fraction.form[form]);
    } else if (k == 0) {
        // Zero kopecks are written "00" even when the kopecks are asked for in words, because
        // group() spells nothing for 0.
        text += QStringLiteral("00 ") + u(fraction.form[2]);
    } else {
        text += group(int(k), fraction);
    }

    // Below one whole unit every scale was skipped and only the currency was written, so 0.05
    // becomes "Нуль гривень 05 копійок".
    if (raw < Money::Scale)
        text.prepend(QStringLiteral("нуль "));
    // The text is never empty here, because the currency noun is always appended.
    text[0] = text[0].toUpper();
    return text.left(MaxLength);
}
