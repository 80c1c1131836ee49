#pragma once

#include <QString>

class Config;
class Store;

// The demo shop's cash desk: a cash cheque paid today, waiting to go to the register, and the
// configuration that points the cash desk at the register simulator on this machine.
namespace DemoCashDesk {

constexpr int simulatorPort = 7780;

// Inside the demo's transaction: three units of a private client paid in cash under a new cheque number.
void fill(Store &store, const QString &manager);
// EKKA=1 (the Datecs kind) and EKKAHost=127.0.0.1:7780 unless the configuration names a register already.
void configure(Config &config);
// The line the demo prints about it.
QString hint();

} // namespace DemoCashDesk
