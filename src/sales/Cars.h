#pragma once

#include "store/IntegrityRules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Store;

struct CarKey
{
    qint64 client = 0;
    QString car;
    QString carNr;
};

struct CarRecord
{
    qint64 client = 0;
    QString car;       // make, from the dictionary of makes
    QString carNr;     // body (VIN) number
    QString engineNr;
    QString engineVol;
    QString productYear;
    QString gas;
    QString brakeFront;
    QString brakeBack;
    QString kpp;
    QString memo;
    bool airCond = false;
    bool abs = false;
    bool hidroAmpl = false;

    CarKey key() const { return {client, car, carNr}; }
};

// The cars of a client. Make, body and engine numbers are kept in upper case.
class Cars
{
public:
    static const QStringList &fuelKinds();
    static const QStringList &brakeKinds();
    static const QStringList &gearboxes();

    static QList<CarRecord> list(Store &store, qint64 client); // in the order CAR, CARENR
    static QStringList makes(Store &store);                    // the dictionary of makes
    // Stores a new car (`original` empty) or an edited one.
    static void save(Store &store, const CarRecord &car, const std::optional<CarKey> &original);
    static bool remove(Store &store, const CarKey &key, const Confirm &confirm);
};
