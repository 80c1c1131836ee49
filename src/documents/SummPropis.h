#pragma once

#include "store/Money.h"

#include <QString>

// Spells a document total in Ukrainian words, the kopecks in digits or in words: "Одна тисяча двісті
// тридцять чотири гривні 56 копійок". With `dollars`, dollars and US cents instead of hryvnias and
// kopecks. Accepts 0 <= amount < 1 000 000 000 000 in whole kopecks (a fraction below a kopeck is
// rounded half to even); anything else throws UserError. The result has at most 257 characters.
QString SummPropis(Money amount, bool kopInDigits = true, bool dollars = false);
