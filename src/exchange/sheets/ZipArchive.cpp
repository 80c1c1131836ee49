/*
 * Opens a zip file read-only with libzip's consistency check and refuses it as a whole if it has
 * too many members or any member name that is empty, absolute, uses a backslash or colon, or
 * climbs a folder with "..". Members are then read either whole through readAll or streamed
 * through openMember, readBlock until an empty block, and closeMember. Only one member is open at
 * a time, because openMember closes the previous one. Sizes are checked twice: first against the
 * sizes the archive declares, then against the bytes actually inflated. Every refusal is thrown
 * through refuse as a UserError.
 */
#include "exchange/sheets/ZipArchive.h"

#include "store/StoreError.h"

#include <QFileInfo>
#include <zip.h>

QString ZipArchive::refusal(const QString &path, const QString &reason)
{
    return QStringLiteral("Файл %1 повреждён или небезопасен: %2").arg(QFileInfo(path).fileName(), reason);
}

void ZipArchive::refuse(const QString &reason) const { throw UserError(refusal(m_path, reason)); }

ZipArchive::ZipArchive(const QString &path, const ZipLimits &limits)
    : m_path(path)
    , m_limits(limits)
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip)
        refuse(QStringLiteral("не читается как архив zip"));
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    // A throwing constructor never runs the destructor, so the handle is discarded here before
    // refusing; otherwise it would leak.
    if (n < 0 || n > m_limits.maxMembers) {
        zip_discard(m_zip);
        m_zip = nullptr;
        refuse(QStringLiteral("слишком много частей в архиве"));
    }
    // Nothing is ever unpacked to disk, but a member named to climb out of a folder only comes from a
    // file made to harm: such a file is refused as a whole.
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        // A null name from the library becomes empty and is refused too. For example, "xl/../evil"
        // splits into "xl", "..", "evil" and is caught by the last test.
        const bool hostile = name.isEmpty() || name.startsWith(QLatin1Char('/'))
            || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
            || name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
        if (hostile) {
            zip_discard(m_zip);
            m_zip = nullptr;
            refuse(QStringLiteral("недопустимое имя части архива «%1»").arg(name));
        }
    }
}

ZipArchive::~ZipArchive()
{
    closeMember();
    if (m_zip)
        zip_discard(m_zip);
}

qint64 ZipArchive::index(const QString &member) const
{
    // libzip gives -1 for a name that is not in the archive; the callers treat any negative result
    // as "absent".
    return zip_name_locate(m_zip, member.toUtf8().constData(), 0);
}

bool ZipArchive::has(const QString &member) const { return index(member) >= 0; }

qint64 ZipArchive::sizeOf(const QString &member) const
{
    zip_stat_t st;
    const qint64 i = index(member);
    // A missing or unreadable member reports size 0, the same as an empty one.
    if (i < 0 || zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0)
        return 0;
    return qint64(st.size);
}

void ZipArchive::openMember(const QString &member)
{
    closeMember();
    const qint64 i = index(member);
    if (i < 0)
        refuse(QStringLiteral("нет части «%1»").arg(member));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0)
        refuse(QStringLiteral("часть «%1» не читается").arg(member));
    m_declared = qint64(st.size);
    // At least 1 so the ratio below never divides by zero. A member stored with a compressed size
    // of 0 and a declared size of 1000 gets ratio 1000.
    m_packed = qMax<qint64>(1, qint64(st.comp_size));
    m_inflated = 0;
    if (m_declared > m_limits.maxMemberBytes)
        refuse(QStringLiteral("часть «%1» больше допустимого").arg(member));
    // Integer ratio: 10 MiB declared from 10 KiB packed gives 1024, which is compared with
    // maxRatio.
    if (m_declared / m_packed > m_limits.maxRatio)
        refuse(QStringLiteral("часть «%1» сжата подозрительно сильно").arg(member));
    m_file = zip_fopen_index(m_zip, zip_uint64_t(i), 0);
    if (!m_file)
        refuse(QStringLiteral("часть «%1» не читается").arg(member));
}

QByteArray ZipArchive::readBlock(qint64 size)
{
    if (!m_file)
        return {};
    // The block is allocated at the full requested size and cut down to what was read. At the end
    // got is 0, and the empty block ends the callers' read loops.
    QByteArray block(size, Qt::Uninitialized);
    const zip_int64_t got = zip_fread(m_file, block.data(), zip_uint64_t(size));
    if (got < 0)
        refuse(QStringLiteral("ошибка распаковки"));
    // The count runs across all blocks of the open member and is reset only by openMember.
    m_inflated += got;
    // The declared size is checked by the library (a member inflating past it fails its CRC); the counts
    // here hold even for a member whose declared sizes were forged to pass the checks above.
    if (m_inflated > m_declared || m_inflated > m_limits.maxMemberBytes
        || m_inflated / m_packed > m_limits.maxRatio)
        refuse(QStringLiteral("распакованный объём превышает заявленный"));
    block.truncate(got);
    return block;
}

void ZipArchive::closeMember()
{
    if (m_file) {
        zip_fclose(m_file);
        m_file = nullptr;
    }
}

QByteArray ZipArchive::readAll(const QString &member, qint64 cap)
{
    openMember(member);
    // The cap is checked after opening, so a refused member stays open until the next openMember
    // or the destructor closes it.
    if (m_declared > cap)
        refuse(QStringLiteral("часть «%1» больше допустимого").arg(member));
    QByteArray all;
    for (QByteArray b = readBlock(); !b.isEmpty(); b = readBlock())
        all += b;
    closeMember();
    return all;
}
