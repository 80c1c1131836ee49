#include "shell/FirmFiles.h"

#include "shell/StartupValues.h"
#include "store/StoreError.h"

#include <algorithm>

namespace FirmFiles {

QString fileName(const QString &firmCode, const QString &suffix)
{
    const QString code = firmCode.trimmed().toLower();
    // The firm code becomes a file name: it must stay a plain name inside the target directory. A control
    // character (NUL above all, which ends the name the system sees) has no place in one either.
    const bool control = std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.unicode() < 32; });
    if (code.isEmpty() || control || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\'))
        || code.contains(QLatin1Char(':')) || code.startsWith(QLatin1Char('.')))
        throw UserError(QStringLiteral("Код фирмы \"%1\" не годится для имени файла выгрузки. "
                                       "Исправьте его в настройках.")
                            .arg(code));
    return code + suffix;
}

QString fileName(Store &store, const QString &suffix)
{
    return fileName(StartupValues::read(store).firmId, suffix);
}

} // namespace FirmFiles
