/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string format. Each call first makes
 * sure sodium_init has succeeded.
 */
#include "store/Passwords.h"

#include "store/StoreError.h"

#include <sodium.h>

namespace {

void ensureSodium()
{
    // sodium_init runs on the first call only and its result is kept, so a failure throws again on
    // every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StoreError(QStringLiteral("Не удалось инициализировать библиотеку libsodium"));
}

} // namespace

QString Passwords::hash(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: a login must answer at once on a counter workstation.
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw StoreError(QStringLiteral("Недостаточно памяти для хеширования пароля"));
    // The hash string libsodium writes is ASCII, so the Latin-1 conversion keeps it unchanged.
    return QString::fromLatin1(out);
}

bool Passwords::verify(const QString &storedHash, const QString &typed)
{
    ensureSodium();
    // A stored value not beginning with "$argon2", such as a plain or empty one, never verifies.
    if (!looksHashed(storedHash))
        return false;
    const QByteArray h = storedHash.toLatin1();
    const QByteArray t = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), t.constData(), quint64(t.size())) == 0;
}

bool Passwords::looksHashed(const QString &stored) { return stored.startsWith(QLatin1String("$argon2")); }
