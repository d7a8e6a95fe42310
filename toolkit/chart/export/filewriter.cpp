#include "toolkit/chart/export/filewriter.h"

#include "toolkit/chart/export/newfile.h"

#include "toolkit/base/filename.h"
#include "toolkit/base/quoted.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <new>
#include <optional>

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace toolkit::writing {

QString Text(const QByteArray& path) {
    return FileNameFromBytes(path);
}

namespace {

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

} // namespace

QString SystemReason(int error, const QByteArray& path) {
    if (error == ENAMETOOLONG) {
        return NameTooLong(path);
    }
    return qt_error_string(error);
}

void Close(int descriptor) {
    if (::close(descriptor) != 0 && errno != EINTR) {
        throw Failure{qt_error_string(errno)};
    }
}

} // namespace toolkit::writing

namespace toolkit {
namespace {

using namespace writing;

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
// One write(2) at most; Linux writes at most about 2 GB at a time anyway.
constexpr qint64 kMaxChunk = qint64(1) << 30;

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

// What a path names once its symbolic links are followed: a file or a name to make, or one of
// the descriptors that /proc shows as links (/proc/PID/fd/N, also reached as /dev/fd/N or
// /dev/stdout).
struct Target {
    QByteArray path;
    bool exists = false;
    struct stat status {};
    // For a descriptor link: N, and whether it is one of this process's own.
    int descriptor = -1;
    bool own = false;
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

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` is an entry of a descriptor folder of /proc, and of this process's own; sets
// target.descriptor and target.own.
bool IsDescriptorEntry(const QByteArray& path, Target& target) {
    const QByteArray name = NameOf(path);
    if (name.isEmpty() || name.size() > 9 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const QByteArray folder = FolderOf(path);
    struct statfs system {};
    struct stat status {};
    if (NameOf(folder) != "fd" || ::statfs(folder.constData(), &system) != 0 ||
        system.f_type != PROC_SUPER_MAGIC || ::stat(folder.constData(), &status) != 0) {
        return false;
    }
    target.descriptor = name.toInt();
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat ownStatus {};
        target.own = target.own || (::stat(own, &ownStatus) == 0 && SameFile(status, ownStatus));
    }
    return true;
}

Target Resolve(const QByteArray& given) {
    Target target;
    target.path = given;
    std::optional<QByteArray> link;
    for (int links = 0;;) {
        if (::lstat(target.path.constData(), &target.status) != 0) {
            const int error = errno;
            if (error == ENOENT && IsDescriptorEntry(target.path, target)) {
                throw Failure{qt_error_string(EBADF)};
            }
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
        if (IsDescriptorEntry(target.path, target)) {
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

// While it lives, the signals a refused write raises in this thread are held back, so that the
// write fails with a reason instead of killing the process: SIGPIPE for a FIFO or pipe whose
// reader has gone (EPIPE), SIGXFSZ for a file past the size limit (`ulimit -f`, EFBIG).
class WriteSignalsBlocked {
public:
    WriteSignalsBlocked() {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGPIPE);
        sigaddset(&m_signals, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &m_signals, &m_previous);
    }
    ~WriteSignalsBlocked() {
        // Take back what a failed write raised, so that unblocking does not deliver it.
        for (const int signal : {SIGPIPE, SIGXFSZ}) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&m_previous, signal) == 0 && sigismember(&pending, signal) == 1) {
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, signal);
                const timespec now{};
                sigtimedwait(&one, nullptr, &now);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    WriteSignalsBlocked(const WriteSignalsBlocked&) = delete;
    WriteSignalsBlocked& operator=(const WriteSignalsBlocked&) = delete;

private:
    sigset_t m_signals{};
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

// A FIFO, a character device or a descriptor: written into as it is, like a shell's "> path"
// or ">&N". A descriptor of this process is written through a duplicate, so that it goes on
// where it stands (and appends, where it was opened to); one of another process is opened anew
// and added to at its end.
void WriteStream(const Target& target, const std::function<void(QIODevice&)>& write) {
    int descriptor = -1;
    if (target.own) {
        descriptor = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0);
    } else {
        const int append = target.descriptor >= 0 ? O_APPEND : 0;
        do {
            // A FIFO blocks here until a reader opens it.
            descriptor = ::open(target.path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | append);
        } while (descriptor < 0 && errno == EINTR);
    }
    if (descriptor < 0) {
        throw Failure{SystemReason(errno, target.path)};
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || S_ISDIR(opened.st_mode) ||
        (target.descriptor < 0 && !(S_ISFIFO(opened.st_mode) || S_ISCHR(opened.st_mode)))) {
        ::close(descriptor);
        throw Failure{target.descriptor < 0
                          ? QCoreApplication::translate("toolkit::FileWriter",
                                                        "it changed while it was being opened")
                          : qt_error_string(EBADF)};
    }
    try {
        Stream(descriptor, write);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    Close(descriptor);
}

void WriteRegular(const Target& target, const std::function<void(QIODevice&)>& write) {
    if (target.exists && ::faccessat(AT_FDCWD, target.path.constData(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES) {
            throw Failure{
                QCoreApplication::translate("toolkit::FileWriter", "the file is not writable")};
        }
        throw Failure{SystemReason(errno, target.path)};
    }
    NewFile file(FolderOf(target.path), NameOf(target.path));
    if (target.exists) {
        TakeOver(file.Descriptor(), target.path, target.status);
    }
    Stream(file.Descriptor(), write);
    file.Commit(target.exists);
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
    const WriteSignalsBlocked writeSignals;
    if (target.descriptor >= 0 || S_ISFIFO(target.status.st_mode) ||
        S_ISCHR(target.status.st_mode)) {
        WriteStream(target, write);
    } else if (!target.exists || S_ISREG(target.status.st_mode)) {
        WriteRegular(target, write);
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
    } catch (const std::bad_alloc&) {
        throw Error(path, NotEnoughMemory());
    }
}

QString FileWriter::NotEnoughMemory() {
    return QCoreApplication::translate("toolkit::FileWriter", "not enough memory");
}

} // namespace toolkit
