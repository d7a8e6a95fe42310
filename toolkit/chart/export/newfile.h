#pragma once
// The parts of FileWriter that make the new contents of a regular file and put them in place;
// for filewriter.cpp only.

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>

namespace toolkit::writing {

// A reason a write fails, thrown inside the writer and turned into a FileWriter::Error at its
// edge.
struct Failure {
    QString reason;
};

// A file name's bytes as text.
QString Text(const QByteArray& path);
// The system's words for `error` about `path`, e.g. "No space left on device".
QString SystemReason(int error, const QByteArray& path);
// close(2), whose error can be the first news of a failed write (on network file systems).
void Close(int descriptor);

// Gives the new file `descriptor` what the older file at `older` has: its owner and group where
// allowed (only the superuser may give a file away; a member of a group may give it that
// group), then its permissions (a set-user-ID or set-group-ID bit only with the owner or group
// it belongs to), then its extended attributes and access control list. An attribute the system
// does not let this user set (a security label) is left as the system made it.
void TakeOver(int descriptor, const QByteArray& older, const struct stat& status);

// The new contents of a regular file, made in its folder and put in its place only when
// complete. Where the file system allows it, the file has no name until then (O_TMPFILE), so
// nothing is left behind whatever ends the process; elsewhere it is a hidden ".NAME.XXXXXX"
// beside the target, removed on failure and by the signals that end a process by default
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT). Throws Failure when it cannot be made.
class NewFile {
public:
    NewFile(const QByteArray& folder, const QByteArray& name);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int Descriptor() const { return m_descriptor; }
    // Flushes the contents to the disk and puts the file in place of the name: linked in, or
    // renamed over the file there (`replacing`), so that the name shows the older file or the
    // new one and nothing between. Throws Failure.
    void Commit(bool replacing);

private:
    [[noreturn]] void Refuse(int error);
    bool Link(const QByteArray& self, const QByteArray& name);
    void Synced();
    void Pend(const QByteArray& name);

    QByteArray m_folderPath;
    QByteArray m_name;
    QByteArray m_temporary; // the name the file has while it is not in place, if any
    int m_folder = -1;
    int m_descriptor = -1;
    bool m_unnamed = false;
    bool m_pending = false; // whether m_temporary is the file a signal removes
};

} // namespace toolkit::writing
