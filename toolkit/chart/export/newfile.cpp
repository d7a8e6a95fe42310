#include "toolkit/chart/export/newfile.h"

#include "toolkit/base/quoted.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace toolkit::writing {
namespace {

// A temporary name is ".NAME.XXXXXX": NAME is cut so that the whole fits NAME_MAX.
constexpr qsizetype kRandomLength = 6;
constexpr qsizetype kMaxTempStem = NAME_MAX - 2 - kRandomLength;
constexpr int kAttempts = 100;

QByteArray TemporaryName(const QByteArray& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temporary = '.' + name.left(kMaxTempStem) + '.';
    for (qsizetype i = 0; i < kRandomLength; ++i) {
        temporary += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    }
    return temporary;
}

// The named temporary file that a signal ending the process removes on its way: its folder's
// descriptor (-1 while there is none, -2 while it is being set) and its name. One at a time, as
// the program writes one file at a time.
std::atomic<int> g_pendingFolder{-1};
char g_pendingName[NAME_MAX + 1];
constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<bool, kEndingSignals.size()> g_installed{};
std::array<struct sigaction, kEndingSignals.size()> g_previous{};

extern "C" void RemovePendingAndEnd(int signal) {
    const int folder = g_pendingFolder.exchange(-1);
    if (folder >= 0) {
        ::unlinkat(folder, g_pendingName, 0);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal); // delivered, and ending the process, once the handler returns
}

void SetPendingName(int folder, const QByteArray& name) {
    g_pendingFolder = -2;
    std::memcpy(g_pendingName, name.constData(), static_cast<std::size_t>(name.size()) + 1);
    g_pendingFolder = folder;
}

// Makes `name` in `folder` the file that the ending signals remove, where they end the process
// by default (a signal the program ignores or handles itself is left alone). False when another
// write's file is pending.
bool StartPending(int folder, const QByteArray& name) {
    int none = -1;
    if (!g_pendingFolder.compare_exchange_strong(none, -2)) {
        return false;
    }
    SetPendingName(folder, name);
    struct sigaction removing {};
    removing.sa_handler = RemovePendingAndEnd;
    sigemptyset(&removing.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kEndingSignals[i], nullptr, &current);
        g_installed[i] = current.sa_handler == SIG_DFL &&
                         ::sigaction(kEndingSignals[i], &removing, &g_previous[i]) == 0;
    }
    return true;
}

void EndPending() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (g_installed[i]) {
            ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
        }
    }
    g_pendingFolder = -1;
}

constexpr char kAccessAcl[] = "system.posix_acl_access";

// The extended attributes of the file `path` (its access control list among them) as names and
// values; what cannot be read is left out.
std::vector<std::pair<QByteArray, QByteArray>> Attributes(const QByteArray& path) {
    std::vector<std::pair<QByteArray, QByteArray>> attributes;
    const ssize_t size = ::llistxattr(path.constData(), nullptr, 0);
    QByteArray names(std::max<ssize_t>(size, 0), Qt::Uninitialized);
    const ssize_t listed = size > 0 ? ::llistxattr(path.constData(), names.data(), size) : 0;
    for (const QByteArray& name : names.left(std::max<ssize_t>(listed, 0)).split('\0')) {
        const ssize_t length =
            name.isEmpty() ? -1 : ::lgetxattr(path.constData(), name.constData(), nullptr, 0);
        QByteArray value(std::max<ssize_t>(length, 0), Qt::Uninitialized);
        if (length >= 0 &&
            ::lgetxattr(path.constData(), name.constData(), value.data(), length) == length) {
            attributes.emplace_back(name, value);
        }
    }
    return attributes;
}

} // namespace

void TakeOver(int descriptor, const QByteArray& older, const struct stat& status) {
    // The owner first: changing it clears the set-ID bits.
    mode_t mode = status.st_mode & 07777;
    if (status.st_uid != ::geteuid() && ::fchown(descriptor, status.st_uid, status.st_gid) != 0) {
        mode &= ~S_ISUID;
        if (::fchown(descriptor, -1, status.st_gid) != 0) {
            mode &= ~S_ISGID;
        }
    } else if (status.st_gid != ::getegid() && ::fchown(descriptor, -1, status.st_gid) != 0) {
        mode &= ~S_ISGID;
    }
    if (::fchmod(descriptor, mode) != 0) {
        throw Failure{qt_error_string(errno)};
    }
    const auto attributes = Attributes(older);
    if (std::none_of(attributes.begin(), attributes.end(),
                     [](const auto& attribute) { return attribute.first == kAccessAcl; })) {
        // One inherited from the folder's default list would give what the older file lacks.
        ::fremovexattr(descriptor, kAccessAcl);
    }
    for (const auto& [name, value] : attributes) {
        if (::fsetxattr(descriptor, name.constData(), value.constData(),
                        static_cast<std::size_t>(value.size()), 0) != 0 &&
            errno != EPERM && errno != EACCES && errno != ENOTSUP) {
            throw Failure{qt_error_string(errno)};
        }
    }
}

NewFile::NewFile(const QByteArray& folder, const QByteArray& name)
    : m_folderPath(folder)
    , m_name(name) {
    m_folder = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        throw Failure{SystemReason(errno, folder)};
    }
    // Linking an unnamed file in goes through its /proc/self/fd entry. A file system without
    // unnamed files says so with ENOTSUP (older kernels with EISDIR or EINVAL).
    if (::access("/proc/self/fd", X_OK) == 0) {
        m_descriptor = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_descriptor < 0 && errno != ENOTSUP && errno != EISDIR && errno != EINVAL) {
            Refuse(errno);
        }
    }
    m_unnamed = m_descriptor >= 0;
    for (int attempt = 0; attempt < kAttempts && m_descriptor < 0; ++attempt) {
        m_temporary = TemporaryName(name);
        m_descriptor = ::openat(m_folder, m_temporary.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor < 0 && errno != EEXIST && errno != EINTR) {
            Refuse(errno);
        }
    }
    if (m_descriptor < 0) {
        Refuse(EEXIST);
    }
    if (!m_unnamed) {
        Pend(m_temporary);
    }
}

NewFile::~NewFile() {
    // An unnamed file in place was flushed by Commit(); closing it can tell nothing new.
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
    if (!m_temporary.isEmpty()) {
        ::unlinkat(m_folder, m_temporary.constData(), 0);
    }
    if (m_pending) {
        EndPending();
    }
    ::close(m_folder);
}

void NewFile::Commit(bool replacing) {
    if (::fsync(m_descriptor) != 0 && errno != EINVAL && errno != ENOTSUP) {
        throw Failure{qt_error_string(errno)};
    }
    if (m_unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_descriptor);
        // A new name gets the file at once; an older file is replaced through a name of the
        // file's own, removed again if a signal ends the process in between.
        if (!replacing && Link(self, m_name)) {
            return Synced();
        }
        for (int attempt = 0; attempt < kAttempts && m_temporary.isEmpty(); ++attempt) {
            const QByteArray temporary = TemporaryName(m_name);
            Pend(temporary);
            if (Link(self, temporary)) {
                m_temporary = temporary;
            }
        }
        if (m_temporary.isEmpty()) {
            throw Failure{SystemReason(EEXIST, m_folderPath)};
        }
    } else {
        Close(std::exchange(m_descriptor, -1));
    }
    if (::renameat(m_folder, m_temporary.constData(), m_folder, m_name.constData()) != 0) {
        throw Failure{SystemReason(errno, m_folderPath + '/' + m_name)};
    }
    m_temporary.clear();
    Synced();
}

void NewFile::Refuse(int error) {
    ::close(m_folder);
    if (error == EACCES || error == EPERM) {
        throw Failure{
            QCoreApplication::translate("toolkit::FileWriter", "the folder %1 is not writable")
                .arg(Quoted(Text(m_folderPath)))};
    }
    throw Failure{SystemReason(error, m_folderPath)};
}

bool NewFile::Link(const QByteArray& self, const QByteArray& name) {
    if (::linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    if (errno != EEXIST) {
        throw Failure{SystemReason(errno, m_folderPath + '/' + name)};
    }
    return false;
}

void NewFile::Synced() {
    // The new name reaches the disk with the folder; a folder that cannot be opened for this
    // still has the file.
    const int folder = ::open(m_folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void NewFile::Pend(const QByteArray& name) {
    if (m_pending) {
        SetPendingName(m_folder, name);
    } else {
        m_pending = StartPending(m_folder, name);
    }
}

} // namespace toolkit::writing
