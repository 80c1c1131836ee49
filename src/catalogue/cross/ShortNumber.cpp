#include "catalogue/cross/ShortNumber.h"

namespace ShortNumber {

bool keeps(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    if (u >= 0x0410 && u <= 0x044F) // А..я; Ё and ё lie outside and are dropped
        return true;
    // Є Ї І і є ї; Ґ and ґ are dropped as the code page's filter always did.
    return u == 0x0404 || u == 0x0407 || u == 0x0406 || u == 0x0456 || u == 0x0454 || u == 0x0457;
}

QString reduce(const QString &partNumber)
{
    QString out;
    out.reserve(partNumber.size());
    for (QChar c : partNumber)
        if (keeps(c))
            out.append(c);
    return out;
}

} // namespace ShortNumber
