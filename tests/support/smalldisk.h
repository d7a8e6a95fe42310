#pragma once
// A real small disk for tests of full-disk failures: a tmpfs of a given size mounted on a
// temporary folder (needs the right to mount, as root has; Mounted() says whether it worked and
// why not), unmounted again when the object goes.

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace testing_disk {

class SmallDisk {
public:
    explicit SmallDisk(const QString& size = QStringLiteral("100k"));
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    // Why the disk could not be mounted.
    QString Problem() const { return m_problem; }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    // Bytes that can still be written.
    qint64 Free() const;
    // Fills the disk with the file "fill" until only `free` bytes are left (rounded down to
    // whole blocks).
    void Fill(qint64 free = 0);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_problem;
};

} // namespace testing_disk
