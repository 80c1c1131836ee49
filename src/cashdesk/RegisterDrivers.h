#pragma once

#include "store/Money.h"
#include "store/StoreError.h"

#include <QString>

// The two fiscal register kinds the cash desk drives, each through its own interface with the operations,
// arguments and answers the desk relies on. Whoever implements them (the register bridge, a test double)
// stays hidden from the desk.
//
// A failure of the layer underneath (no bridge, a broken connection, an answer that makes no sense) is a
// RegisterError; the codes returned are answers of calls that did run.

class RegisterError : public StoreError
{
public:
    using StoreError::StoreError;
};

// Datecs MP-500T. Every operation answers a status, 1 meaning success; the first argument is the
// register's logical number.
class ITECRFisc
{
public:
    virtual ~ITECRFisc();
    virtual int EcrOpenPort(int logicalNr, int baudRate) = 0;
    virtual int EcrClosePort(int logicalNr) = 0;
    virtual int EcrReset() = 0;
    virtual int EcrCheckLink(int logicalNr) = 0;
    virtual int EcrArticle(int logicalNr, const QString &articleLine) = 0;
    virtual int EcrCancelCheque(int logicalNr) = 0;
    // kind 4 with amount 0: subtotal; kind 0 with the cash received: payment closing the cheque.
    virtual int EcrTotal(int logicalNr, Money amount, int kind) = 0;
    // The register's own number of the receipt the last call closed, where whoever answers tells it.
    virtual QString lastReceipt() { return {}; }
};

// MINI-FP.01. Errors are read back as a code and a text after the call that failed.
class IMINI_FP
{
public:
    virtual ~IMINI_FP();
    virtual int FpErrorCode() = 0;
    virtual QString FpErrorText() = 0;
    virtual void setFpIntOption(int value) = 0;
    virtual int FpConnect(const QString &first, const QString &second) = 0;
    // `reply` receives the printer's answer; an empty reply is success.
    virtual int FpCommand(const QString &command, int first, int second, QString &reply) = 0;
    // `articleCode` is the 14-digit code of ChequeFormat::articleCode.
    virtual int FpSale(const QString &articleCode, Money price, qint64 quantity, int a, int b, int c,
                       const QString &name) = 0;
    virtual int FpPayment(int kind, Money amount) = 0;
    // Empty while the printer still has to be set up.
    virtual QString FpState() = 0;
    virtual void setWorkPort(const QString &port) = 0;
    // The printer's own number of the receipt the last call closed, where whoever answers tells it.
    virtual QString lastReceipt() { return {}; }
};
