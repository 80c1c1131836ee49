#pragma once

#include <QString>

// Users' passwords are kept only as Argon2id hashes (libsodium); the typed text is never stored.
class Passwords
{
public:
    static QString hash(const QString &password);
    static bool verify(const QString &storedHash, const QString &typed);
    static bool looksHashed(const QString &stored);
};
