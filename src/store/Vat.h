#pragma once

#include "store/Money.h"

class Store;

// The VAT rate and its formulas, for every operation, document and report. Amounts in the tables are
// without VAT; the rate is the active firm's percent (`settings`.`NDS`). All arithmetic is on Money: a
// floating inverse factor would make 0.69 at 20 % 0.57 instead of 0.58.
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
    // A VAT amount shown on its own: base × rate rounded half up to kopecks. Documents take it once on
    // the net total, the cash register once per article line.
    Money taxRounded(Money net) const { return net.mulDivToKopecks(m_percent, 100); }
    // amount × (1 + rate) rounded half up to kopecks (invoice prices, payment totals, stock values).
    Money grossRounded(Money net) const { return net.mulDivToKopecks(100 + m_percent, 100); }
    // The amount without VAT in an amount with VAT: gross × 100 / (100 + rate) rounded half up to kopecks
    // (retail prices, the transport charge).
    Money netRounded(Money gross) const { return gross.mulDivToKopecks(100, 100 + m_percent); }

private:
    int m_percent;
};
