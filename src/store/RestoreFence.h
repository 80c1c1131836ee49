#pragma once

#include <QString>

// Keeps the opening of a SQLite store and a restore that replaces its file apart. An opening holds the
// shared side of a lock on a file beside the store until its connection is established, and from then on
// the engine's own locks show the store as in use; a restore holds the exclusive side from its check that
// nobody has the store open until the new file stands under the store's name. Without it a process that
// opened the file just before the rename would keep working on the old one, now set aside.
class RestoreFence
{
public:
    enum class Side
    {
        Opening,
        Restore
    };

    // Waits up to `waitMs` for the other side to let go; throws StoreError when it does not.
    RestoreFence(const QString &storeFile, Side side, int waitMs);
    ~RestoreFence();
    RestoreFence(const RestoreFence &) = delete;
    RestoreFence &operator=(const RestoreFence &) = delete;

    static QString lockFile(const QString &storeFile);
    static QString restoringText();

private:
    int m_fd = -1;
};
