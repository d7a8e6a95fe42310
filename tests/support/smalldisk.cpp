/*
 * Mounts a tmpfs over a temporary folder, measures its free space and fills it. After a failed
 * mount Path() is still the plain folder, so check Mounted() before Fill(), which would otherwise
 * write to the disk beneath.
 */
#include "support/smalldisk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testing_disk {

SmallDisk::SmallDisk(const QString& size) {
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + size.toLatin1() + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        m_problem = QStringLiteral("cannot mount a tmpfs here: ") +
                    QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk() {
    // This body runs before m_dir is destroyed, so the mount is detached before the folder is
    // removed.
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
}

qint64 SmallDisk::Free() const {
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &status) != 0) {
        return -1;
    }
    return static_cast<qint64>(status.f_bavail) * static_cast<qint64>(status.f_frsize);
}

void SmallDisk::Fill(qint64 free) {
    const QByteArray path = QFile::encodeName(FilePath(QStringLiteral("fill")));
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (descriptor < 0) {
        return;
    }
    const QByteArray block(4096, 'f');
    // With 4096-byte blocks, 12288 bytes free and a target of 5000, it writes 4096, then 3192,
    // which takes a whole block: 4096 stay free.
    while (Free() > free) {
        const qint64 chunk = std::min<qint64>(block.size(), Free() - free);
        if (::write(descriptor, block.constData(), static_cast<size_t>(chunk)) <= 0) {
            break;
        }
    }
    ::close(descriptor);
}

} // namespace testing_disk
