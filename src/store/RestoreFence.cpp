#include "store/RestoreFence.h"

#include "store/StoreError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Open-file-description locks: they belong to this descriptor alone, so they conflict with other
// descriptors of the same process too, and closing some other descriptor of the file does not drop them
// (as it would a process's record locks).
bool tryLock(int fd, short type)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

QString RestoreFence::lockFile(const QString &storeFile)
{
    return QFileInfo(storeFile).absoluteFilePath() + QStringLiteral("-restore.lock");
}

QString RestoreFence::restoringText()
{
    return QStringLiteral("База данных восстанавливается из резервной копии: повторите позже");
}

RestoreFence::RestoreFence(const QString &storeFile, Side side, int waitMs)
{
    const QByteArray path = QFile::encodeName(lockFile(storeFile));
    // Readable and writable for everyone the directory lets in, as the store's own files are: workstations
    // of several users share it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666 & ~mask);
    if (m_fd < 0 && side == Side::Opening)
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        // A directory nobody may create files in cannot have its store replaced either.
        if (side == Side::Opening)
            return;
        throw StoreError(
            QStringLiteral("Не удалось создать %1: %2")
                .arg(QDir::toNativeSeparators(lockFile(storeFile)), QString::fromLocal8Bit(strerror(errno))));
    }
    const short type = side == Side::Opening ? F_RDLCK : F_WRLCK;
    QElapsedTimer waited;
    waited.start();
    while (!tryLock(m_fd, type)) {
        if (errno != EAGAIN && errno != EACCES) {
            // A file system without such locks: nothing to wait for, and nothing to keep apart with.
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        if (waited.elapsed() >= waitMs) {
            ::close(m_fd);
            m_fd = -1;
            throw StoreError(side == Side::Opening
                                 ? restoringText()
                                 : QStringLiteral("База данных открывается на другом рабочем месте"));
        }
        QThread::msleep(20);
    }
}

RestoreFence::~RestoreFence()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
