/*
 * Registers this process by holding an exclusive flock on a lock file of its own, named from the
 * host name and process id, in the shared folder. registerSession first ends any earlier
 * registration, makes the folder one level deep, then creates the file and takes the lock without
 * waiting. The open descriptor and the path live in one function-local static that
 * unregisterSession and countSessions both read. countSessions counts this process's file directly
 * and tests every other file's lock, removing files whose lock nobody holds.
 */
#include "data/SessionRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor stays open for as long as the registration lasts, because closing it releases the
// flock; fd -1 means not registered.
struct Registration {
    int fd = -1;
    QString path;
};

Registration& current()
{
    static Registration registration;
    return registration;
}

} // namespace

QString sessionFolder(const QString& dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral(".users"));
}

bool registerSession(const QString& folder)
{
    unregisterSession();
    // One level only, with the permissions the umask allows: the data directory must exist.
    const QString cleaned = QDir::cleanPath(folder);
    // EEXIST is accepted so that a folder made by another copy is reused; a missing parent
    // directory makes mkdir fail, and registration with it.
    if (::mkdir(QFile::encodeName(cleaned).constData(), 0777) != 0 && errno != EEXIST)
        return false;
    if (!QFileInfo(cleaned).isDir())
        return false;
    const QString path = QDir(cleaned).filePath(
        QStringLiteral("%1-%2.lock").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid()));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // LOCK_NB makes this fail at once, rather than wait, when a lock on the same file is already
    // held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    current() = {fd, path};
    return true;
}

void unregisterSession()
{
    Registration& registration = current();
    if (registration.fd < 0)
        return;
    // The file is removed while still locked, so a counting copy cannot find it unlocked and
    // remove it first.
    QFile::remove(registration.path);
    ::close(registration.fd);
    registration = {};
}

int countSessions(const QString& folder)
{
    int count = 0;
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.lock")}, QDir::Files);
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        // This process's own file is counted without a lock test. When unregistered, the stored
        // path is empty and matches no listed file.
        if (QDir::cleanPath(path) == QDir::cleanPath(current().path)) {
            ++count;
            continue;
        }
        // Reading is enough to test the lock, and works on the files of other accounts.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The exclusive lock is granted only when no other open descriptor holds one on the file.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it: a copy that ended without cleaning up.
            QFile::remove(path);
            ::flock(fd, LOCK_UN);
        } else {
            ++count;
        }
        ::close(fd);
    }
    return count;
}
