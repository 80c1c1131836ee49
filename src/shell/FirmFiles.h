#pragma once

#include <QString>

class Store;

// Exchange files named after the active firm ("<firm code in lower case><suffix>").
namespace FirmFiles {

// Throws UserError when the firm code could leave the directory or is empty.
QString fileName(Store &store, const QString &suffix);
QString fileName(const QString &firmCode, const QString &suffix);

} // namespace FirmFiles
