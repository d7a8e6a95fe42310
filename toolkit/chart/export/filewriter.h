#pragma once
// Writing a file so that it never lies: what the caller writes either all arrives or the write
// fails with the system's reason, and an older file is never damaged on the way.
//
// - A regular file, or a name that does not exist yet, is written atomically: the contents go
//   to a new file in the same folder, every write(2), the fsync(2) and the close(2) are
//   checked, and only then is it linked in, or renamed over the older file. The new file has no
//   name until then (O_TMPFILE), so that nothing is left whatever ends the process; where the
//   file system has no unnamed files it is a hidden temporary file, removed on failure and by
//   the signals that end a process by default, SIGKILL aside. It takes over the older file's
//   owner (where allowed), then its permissions, extended attributes and access control list.
//   On any failure (a full disk, a size limit, memory running out) the older file is left byte
//   for byte as it was.
// - A symbolic link is followed: the file it points to is replaced and the link stays.
// - A FIFO or a character device (/dev/null, /dev/full, a terminal) is written straight into,
//   as a shell redirection would: no temporary file, no rename, each write reaching it as it is
//   made; opening a FIFO waits for a reader. It is never replaced.
// - A descriptor as /proc shows it (/proc/self/fd/N, /dev/fd/N, /dev/stdout), directly or
//   through links, is a stream too: one of this process is written where it stands, as ">&N"
//   would (appending where it was opened to append); one of another process is appended to.
// - A folder, a socket or a block device is refused.
//
// File names are taken as the system's bytes (see FileNameBytes), so a name that is not valid
// UTF-8 names the very file it was read as.
//
//     toolkit::FileWriter::Write(path, [&](QIODevice& out) { out.write(contents); });

#include <QString>

#include <functional>
#include <stdexcept>

class QIODevice;

namespace toolkit {

class FileWriter {
public:
    // Why a file could not be written. what() reads, on one line: cannot write "PATH": REASON
    class Error : public std::runtime_error {
    public:
        Error(const QString& path, const QString& reason);

        // getters:
        // The path as the caller gave it.
        QString Path() const { return m_path; }
        // What went wrong, e.g. `the folder "out" does not exist` or `No space left on device`.
        QString Reason() const { return m_reason; }

    private:
        QString m_path;
        QString m_reason;
    };

    // Writes the file `path`: `write` gets a device that passes every write straight to the
    // system, unbuffered, and fails (write() returns -1, errorString() says why) from the first
    // refusal on. Throws Error when the file cannot be written, whether `write` noticed or not;
    // a std::runtime_error from `write` becomes an Error with its message as the reason (or the
    // system's, when a write failed first), a std::bad_alloc one with NotEnoughMemory(); any
    // other exception passes on. In every case of failure an older file is left as it was and
    // no temporary file remains.
    static void Write(const QString& path, const std::function<void(QIODevice&)>& write);

    // The reason given when memory ran out: "not enough memory".
    static QString NotEnoughMemory();
};

} // namespace toolkit
