#pragma once

#include <QByteArray>
#include <QString>

// Tells whether a directory lies on a network file system, from the type of the file system it is
// mounted on (nfs, cifs, smb3, sshfs, ...).
namespace NetworkLocation {

bool isNetworkFileSystemType(const QByteArray &type);
bool isOnNetwork(const QString &directory);

} // namespace NetworkLocation
