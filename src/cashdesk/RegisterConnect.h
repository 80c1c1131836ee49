#pragma once

#include <QString>

class IMINI_FP;
class ITECRFisc;

// Bringing a register to the ready state when the cash desk opens. Each sequence first asks whether the
// register answers already and only then (re)opens the connection.
namespace RegisterConnect {

struct Result
{
    bool ready = false;
    QString text; // "Ok" or what went wrong, as the desk shows it after "Подключение: "
};

// The code the MINI-FP connection sends as the second argument of FpConnect.
QString miniFpConnectCode();

// Throws RegisterError when the layer underneath fails.
Result datecs(ITECRFisc &ecr);
Result miniFp(IMINI_FP &fp);

} // namespace RegisterConnect
