#pragma once

#include "purchasing/IncomingInvoices.h"
#include "store/Store.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// The shop every fuzz target writes into: one SQLite store per process, made once, holding the suppliers,
// price rows and the incoming invoice the readers look for. Each input runs inside a transaction that is
// rolled back afterwards, so inputs do not see each other's rows and the store never grows.
namespace FuzzShop {

Store &store();
const InvoiceKey &invoice(); // an open invoice of supplier AVT
QString workDir();           // a scratch directory of this process (import and log files)

// Writes the input to `name` in the scratch directory and returns the path.
QString writeInput(const QString &name, const uint8_t *data, size_t size);

// Rolls the store back to the shop when it goes out of scope, whatever the reader left open.
class Round
{
public:
    Round();
    ~Round();
    Round(const Round &) = delete;
    Round &operator=(const Round &) = delete;
};

} // namespace FuzzShop
