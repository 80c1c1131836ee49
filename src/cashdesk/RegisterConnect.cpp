/*
 * Brings a register to the ready state through its driver interface only, so the same steps work
 * over the bridge or the simulator. A call that ran but failed becomes a Result carrying the
 * status text or the printer's error text. A RegisterError from the layer underneath is not caught
 * here and reaches the caller.
 */
#include "cashdesk/RegisterConnect.h"

#include "cashdesk/RegisterDrivers.h"
#include "cashdesk/RegisterStatus.h"

ITECRFisc::~ITECRFisc() = default;
IMINI_FP::~IMINI_FP() = default;

namespace RegisterConnect {

namespace {
constexpr int logicalNr = 1;
constexpr int baudRate = 4800;
} // namespace

QString miniFpConnectCode() { return QStringLiteral("0"); }

Result datecs(ITECRFisc &ecr)
{
    using RegisterStatus::Column;
    if (ecr.EcrCheckLink(logicalNr) > 0)
        return {true, QStringLiteral("Ok")};
    // The register is reset and its port closed before opening, because an already open port can
    // make EcrOpenPort fail; the simulator answers -3 in that case.
    ecr.EcrReset();
    ecr.EcrClosePort(logicalNr);
    const int opened = ecr.EcrOpenPort(logicalNr, baudRate);
    if (opened != 1)
        return {false, RegisterStatus::text(Column::Open, opened)};
    ecr.EcrReset();
    const int link = ecr.EcrCheckLink(logicalNr);
    return {link == 1, RegisterStatus::text(Column::Link, link)};
}

Result miniFp(IMINI_FP &fp)
{
    if (!fp.FpState().isEmpty())
        return {true, QStringLiteral("Ok")};
    fp.setFpIntOption(0);
    fp.setWorkPort(QStringLiteral("AUTO"));
    fp.FpConnect(QStringLiteral("1"), miniFpConnectCode());
    QString reply;
    fp.FpCommand(QStringLiteral("SmenBegin"), 0, 0, reply);
    if (fp.FpErrorCode() == 0)
        return {true, QStringLiteral("Ok")};
    return {false, fp.FpErrorText()};
}

} // namespace RegisterConnect
