#include "toolkit/chart/export/filewriter.h"

#include "toolkit/base/filename.h"
#include "toolkit/base/quoted.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolkit {
namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
// One write(2) at most; Linux writes at most about 2 GB at a time anyway.
constexpr qint64 kMaxChunk = qint64(1) << 30;
// The temporary file is ".NAME.XXXXXX": NAME is cut so that the whole fits NAME_MAX.
constexpr qsizetype kRandomLength = 6;
constexpr qsizetype kMaxTempStem = NAME_MAX - 2 - kRandomLength;

// A reason a write fails, thrown inside this file and turned into an Error at its edge.
struct Failure {
    QString reason;
};

QString Text(const QByteArray& path) {
    return FileNameFromBytes(path);
}

QString NameTooLong(const QByteArray& path) {
    if (path.size() >= PATH_MAX) {
        return QCoreApplication::translate(
                   "toolkit::FileWriter",
                   "the path is %1 bytes long, longer than the system allows (%2)")
            .arg(QString::number(path.size()), QString::number(PATH_MAX - 1));
    }
    return QCoreApplication::translate(
               "toolkit::FileWriter",
               "a name in the path is longer than the system allows (%1 bytes)")
        .arg(NAME_MAX);
}

// The system's words for `error`, e.g. "No space left on device".
QString SystemReason(int error, const QByteArray& path) {
    if (error == ENAMETOOLONG) {
        return NameTooLong(path);
    }
    return qt_error_string(error);
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// The nearest folder above `path` that exists but is not a folder, if any: the reason a path
// through it fails with ENOTDIR.
std::optional<QByteArray> FileInTheWay(QByteArray path) {
    for (;;) {
        struct stat status {};
        if (::stat(path.constData(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) {
                return std::nullopt;
            }
            return path;
        }
        const QByteArray folder = FolderOf(path);
        if (folder == path) {
            return std::nullopt;
        }
        path = folder;
    }
}

// Why no file can be made at `path`, which does not exist, or nothing when its folder is there.
// `link` is the symbolic link that pointed at `path`, if one did.
std::optional<QString> FolderProblem(const QByteArray& path,
                                     const std::optional<QByteArray>& link) {
    const QByteArray folder = FolderOf(path);
    struct stat status {};
    if (::stat(folder.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return std::nullopt;
        }
        return QCoreApplication::translate("toolkit::FileWriter", "%1 is not a folder")
            .arg(Quoted(Text(folder)));
    }
    const int error = errno;
    if (error == ENOTDIR) {
        if (const auto file = FileInTheWay(folder)) {
            return QCoreApplication::translate("toolkit::FileWriter", "%1 is not a folder")
                .arg(Quoted(Text(*file)));
        }
    }
    if (error == ENOENT) {
        if (link) {
            return QCoreApplication::translate("toolkit::FileWriter",
                                               "it is a link to %1, whose folder %2 does not exist")
                .arg(Quoted(Text(path)), Quoted(Text(folder)));
        }
        return QCoreApplication::translate("toolkit::FileWriter", "the folder %1 does not exist")
            .arg(Quoted(Text(folder)));
    }
    return SystemReason(error, folder);
}

// What a path names once its symbolic links are followed.
struct Target {
    QByteArray path;
    bool exists = false;
    struct stat status {};
};

QByteArray LinkTarget(const QByteArray& link, const struct stat& status) {
    QByteArray target(std::max<qsizetype>(status.st_size, PATH_MAX) + 1, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
    if (length < 0) {
        throw Failure{SystemReason(errno, link)};
    }
    target.truncate(length);
    if (target.startsWith('/')) {
        return target;
    }
    return FolderOf(link) + '/' + target;
}

Target Resolve(const QByteArray& given) {
    Target target;
    target.path = given;
    std::optional<QByteArray> link;
    for (int links = 0;;) {
        if (::lstat(target.path.constData(), &target.status) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) {
                if (const auto problem = FolderProblem(target.path, link)) {
                    throw Failure{*problem};
                }
            }
            if (error != ENOENT) {
                throw Failure{SystemReason(error, target.path)};
            }
            return target;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.exists = true;
            return target;
        }
        if (++links > kMaxLinks) {
            throw Failure{SystemReason(ELOOP, target.path)};
        }
        link = target.path;
        target.path = LinkTarget(target.path, target.status);
    }
}

// A device that hands every write straight to write(2) and keeps the first error. Nothing is
// buffered, so nothing can fail later unseen.
class DescriptorDevice final : public QIODevice {
public:
    explicit DescriptorDevice(int descriptor)
        : m_descriptor(descriptor) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // errno of the first write that failed, 0 while none has.
    int Failed() const { return m_error; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* /*data*/, qint64 /*size*/) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override {
        if (m_error != 0) {
            return -1;
        }
        for (qint64 done = 0; done < size;) {
            const ssize_t written = ::write(m_descriptor, data + done,
                                            static_cast<size_t>(std::min(size - done, kMaxChunk)));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                // write(2) returns 0 for a non-empty buffer only where nothing more fits.
                m_error = written < 0 ? errno : ENOSPC;
                setErrorString(qt_error_string(m_error));
                return -1;
            }
            done += written;
        }
        return size;
    }

private:
    int m_descriptor;
    int m_error = 0;
};

// While it lives, a write into a FIFO whose reader has gone fails with EPIPE in this thread
// instead of killing the process with SIGPIPE.
class PipeSignalBlocked {
public:
    PipeSignalBlocked() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~PipeSignalBlocked() {
        if (sigismember(&m_previous, SIGPIPE) == 0) {
            // Take back the SIGPIPE a failed write raised, so that unblocking does not deliver it.
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec now{};
                sigtimedwait(&m_pipe, nullptr, &now);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalBlocked(const PipeSignalBlocked&) = delete;
    PipeSignalBlocked& operator=(const PipeSignalBlocked&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
};

// Runs `write` on `descriptor`; throws Failure when a write failed or `write` threw a
// std::runtime_error.
void Stream(int descriptor, const std::function<void(QIODevice&)>& write) {
    DescriptorDevice device(descriptor);
    try {
        write(device);
    } catch (const FileWriter::Error&) {
        throw;
    } catch (const std::runtime_error& error) {
        throw Failure{device.Failed() != 0 ? qt_error_string(device.Failed())
                                           : QString::fromUtf8(error.what())};
    }
    if (device.Failed() != 0) {
        throw Failure{qt_error_string(device.Failed())};
    }
}

// close(2), whose error can be the first news of a failed write (on network file systems).
void Close(int descriptor) {
    if (::close(descriptor) != 0 && errno != EINTR) {
        throw Failure{qt_error_string(errno)};
    }
}

// A FIFO or a character device: written into as it is, like a shell's "> path".
void WriteSpecial(const Target& target, const std::function<void(QIODevice&)>& write) {
    int descriptor = -1;
    do {
        // A FIFO blocks here until a reader opens it.
        descriptor = ::open(target.path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        throw Failure{SystemReason(errno, target.path)};
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 ||
        !(S_ISFIFO(opened.st_mode) || S_ISCHR(opened.st_mode))) {
        ::close(descriptor);
        throw Failure{QCoreApplication::translate("toolkit::FileWriter",
                                                  "it changed while it was being opened")};
    }
    try {
        Stream(descriptor, write);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    Close(descriptor);
}

QByteArray TemporaryName(const QByteArray& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temporary = '.' + name.left(kMaxTempStem) + '.';
    for (qsizetype i = 0; i < kRandomLength; ++i) {
        temporary += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    }
    return temporary;
}

// A temporary file beside the target, removed again unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const QByteArray& folder, const QByteArray& name)
        : m_folderPath(folder) {
        m_folder = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0) {
            throw Failure{SystemReason(errno, folder)};
        }
        for (int attempt = 0; attempt < 100 && m_descriptor < 0; ++attempt) {
            m_name = TemporaryName(name);
            m_descriptor = ::openat(m_folder, m_name.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_descriptor < 0 && errno != EEXIST && errno != EINTR) {
                const int error = errno;
                ::close(m_folder);
                if (error == EACCES || error == EPERM) {
                    throw Failure{QCoreApplication::translate("toolkit::FileWriter",
                                                              "the folder %1 is not writable")
                                      .arg(Quoted(Text(folder)))};
                }
                throw Failure{SystemReason(error, folder)};
            }
        }
        if (m_descriptor < 0) {
            ::close(m_folder);
            throw Failure{SystemReason(EEXIST, folder)};
        }
    }
    ~TemporaryFile() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        if (!m_renamed) {
            ::unlinkat(m_folder, m_name.constData(), 0);
        }
        ::close(m_folder);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Descriptor() const { return m_descriptor; }

    // Gives the new file the older one's permissions and, where allowed, its owner.
    void TakeOver(const struct stat& older) {
        if (::fchmod(m_descriptor, older.st_mode & 07777) != 0) {
            throw Failure{qt_error_string(errno)};
        }
        if (older.st_uid != ::geteuid() || older.st_gid != ::getegid()) {
            // Only the superuser may give a file away; anyone else keeps it as theirs.
            static_cast<void>(::fchown(m_descriptor, older.st_uid, older.st_gid));
        }
    }

    // Flushes the contents to the disk, closes the file and renames it to `name`.
    void Commit(const QByteArray& name) {
        if (::fsync(m_descriptor) != 0 && errno != EINVAL && errno != ENOTSUP) {
            throw Failure{qt_error_string(errno)};
        }
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        Close(descriptor);
        if (::renameat(m_folder, m_name.constData(), m_folder, name.constData()) != 0) {
            throw Failure{SystemReason(errno, m_folderPath + '/' + name)};
        }
        m_renamed = true;
        // The rename itself reaches the disk with the folder; a folder that cannot be opened
        // for this still has the new file.
        const int folder = ::open(m_folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }

private:
    QByteArray m_folderPath;
    QByteArray m_name;
    int m_folder = -1;
    int m_descriptor = -1;
    bool m_renamed = false;
};

void WriteRegular(const Target& target, const std::function<void(QIODevice&)>& write) {
    if (target.exists && ::faccessat(AT_FDCWD, target.path.constData(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES) {
            throw Failure{
                QCoreApplication::translate("toolkit::FileWriter", "the file is not writable")};
        }
        throw Failure{SystemReason(errno, target.path)};
    }
    TemporaryFile file(FolderOf(target.path), NameOf(target.path));
    if (target.exists) {
        file.TakeOver(target.status);
    }
    Stream(file.Descriptor(), write);
    file.Commit(NameOf(target.path));
}

void WriteBytes(const QByteArray& path, const std::function<void(QIODevice&)>& write) {
    if (path.isEmpty()) {
        throw Failure{QCoreApplication::translate("toolkit::FileWriter", "no file name given")};
    }
    if (path.contains('\0')) {
        throw Failure{QCoreApplication::translate("toolkit::FileWriter",
                                                  "the name contains a NUL character")};
    }
    const Target target = Resolve(path);
    const PipeSignalBlocked pipeSignal;
    if (!target.exists || S_ISREG(target.status.st_mode)) {
        WriteRegular(target, write);
    } else if (S_ISFIFO(target.status.st_mode) || S_ISCHR(target.status.st_mode)) {
        WriteSpecial(target, write);
    } else if (S_ISDIR(target.status.st_mode)) {
        throw Failure{QCoreApplication::translate("toolkit::FileWriter", "it is a folder")};
    } else if (S_ISSOCK(target.status.st_mode)) {
        throw Failure{QCoreApplication::translate(
            "toolkit::FileWriter", "it is a socket, which cannot be opened as a file")};
    } else {
        throw Failure{QCoreApplication::translate(
            "toolkit::FileWriter", "it is a block device, which is never written over")};
    }
}

} // namespace

FileWriter::Error::Error(const QString& path, const QString& reason)
    : std::runtime_error(QCoreApplication::translate("toolkit::FileWriter", "cannot write %1: %2")
                             .arg(Quoted(path), reason)
                             .toStdString())
    , m_path(path)
    , m_reason(reason) {}

void FileWriter::Write(const QString& path, const std::function<void(QIODevice&)>& write) {
    try {
        WriteBytes(FileNameBytes(path), write);
    } catch (const Failure& failure) {
        throw Error(path, failure.reason);
    }
}

} // namespace toolkit
