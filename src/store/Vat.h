#pragma once

#include "store/Money.h"

class Store;

// The VAT rules of the text reports. Amounts in the tables are without VAT; the rate is the active firm's
// percent (`settings`.`NDS`) read once at start-up.
class Vat
{
public:
    explicit Vat(int percent = 0) : m_percent(percent) {}
    // Reads `settings`.`NDS` (0 when the row has none).
    static Vat fromSettings(Store &store);

    int percent() const { return m_percent; }
    double rate() const { return m_percent / 100.0; }
    double factor() const { return 1.0 + rate(); }

    // amount × (1 + rate), kept at four decimals; exact for kopeck amounts, so formatting rounds only once.
    Money gross(Money net) const { return net.mulDiv(100 + m_percent, 100); }
    // amount × rate, kept at four decimals (a VAT column that is summed before it is printed).
    Money tax(Money net) const { return net.mulDiv(m_percent, 100); }
    // A VAT amount printed on its own: base × rate rounded half up to kopecks.
    Money taxRounded(Money net) const { return net.mulDivToKopecks(m_percent, 100); }
    // amount × (1 + rate) rounded half up to kopecks (stock values with VAT in the balance reports).
    Money grossRounded(Money net) const { return net.mulDivToKopecks(100 + m_percent, 100); }

private:
    int m_percent;
};
