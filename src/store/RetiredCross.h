#pragma once

#include <QString>

// The CROSSNUMBER of a price row that a later import of its supplier retired: no search lists it, no order
// or minimum takes it, no report counts it, and re-crossing leaves it alone. Such a row keeps its place so
// that the next import can bring it back under a live number.
namespace RetiredCross {
inline QString number() { return QStringLiteral("0000000000"); }
} // namespace RetiredCross
