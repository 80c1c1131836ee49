/*
 * Decides whether a directory is on a network mount. It asks QStorageInfo for the file system type
 * of the directory's nearest existing ancestor and compares that type, lower-cased, against a
 * fixed list of names.
 */
#include "shell/NetworkLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace NetworkLocation {

bool isNetworkFileSystemType(const QByteArray &type)
{
    const QByteArray t = type.toLower();
    static const char *const exact[]
        = {"nfs",   "nfs4",  "cifs", "smb",        "smbfs",          "smb2",        "smb3",
           "ncpfs", "afs",   "9p",   "ceph",       "glusterfs",      "lustre",      "gfs2",
           "ocfs2", "davfs", "coda", "fuse.sshfs", "fuse.glusterfs", "fuse.cephfs", "fuse.davfs"};
    // Whole names only: a fuse type not in the list counts as local.
    for (const char *e : exact)
        if (t == e)
            return true;
    return false;
}

bool isOnNetwork(const QString &directory)
{
    // A path that does not exist yet is judged by its nearest existing parent.
    QString path = QDir(directory).absolutePath();
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        // At the root, parent equals path, so the loop ends even when no part of the path exists.
        if (parent == path)
            break;
        path = parent;
    }
    const QStorageInfo info(path);
    // Storage info that cannot be read counts as local.
    return info.isValid() && isNetworkFileSystemType(info.fileSystemType());
}

} // namespace NetworkLocation
