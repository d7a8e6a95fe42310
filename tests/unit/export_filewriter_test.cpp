// The file writer against what a path can name: a new or older regular file, links to files,
// dangling links, FIFOs, character devices, sockets, folders, names too long, names that are not
// UTF-8. Each case sets up a folder, writes, and checks the message and what is on disk after.
#include "support/named.h"
#include "toolkit/base/filename.h"
#include "toolkit/chart/export/filewriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using testing_named::PrintTo;

using toolkit::FileNameBytes;
using toolkit::FileNameFromBytes;
using toolkit::FileWriter;

// Differs from kOlder from the first byte on, so reading a file back tells at once which of the
// two it holds.
const QByteArray kContents = "x,y,dy\n1,2,3\n";
const QByteArray kOlder = "older\n";

// The names in `folder` as raw bytes, sorted.
QList<QByteArray> Entries(const QByteArray& folder) {
    // Works on raw bytes and leaves out only "." and "..", so a forgotten temporary file shows up
    // even if its name starts with a dot or is not UTF-8. A folder that cannot be opened gives the
    // same empty list as an empty one.
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") {
                names.append(name);
            }
        }
        ::closedir(dir);
    }
    // readdir() promises no order; sorting lets the cases compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray ReadAll(const QByteArray& path) {
    // open() follows links, so this reads what a link leads to. The text returned on failure
    // equals neither kContents nor kOlder, so a missing file fails the comparison.
    const int descriptor = ::open(path.constData(), O_RDONLY);
    if (descriptor < 0) {
        return "(unreadable)";
    }
    QByteArray data;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0) {
        data.append(buffer, got);
    }
    ::close(descriptor);
    return data;
}

mode_t Type(const QByteArray& path) {
    // lstat() does not follow links: a link is reported as S_IFLNK whatever it points at. A
    // missing name gives 0, which is none of the S_IF types.
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// Returns void because the ASSERT macros need it. A failed one leaves this helper only, and the
// calling case goes on.
void WriteOlder(const QByteArray& path, mode_t mode = 0644) {
    // The umask can take bits off the mode given here, and an existing file keeps the mode it has,
    // so chmod() sets the mode once the contents are written.
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, kOlder.constData(), kOlder.size()), kOlder.size());
    ::close(descriptor);
    ::chmod(path.constData(), mode);
}

// Follows links, unlike Type(), and gives all zeros if the path cannot be read. The word struct is
// needed because the function stat hides the type's name.
struct stat StatusOf(const QByteArray& path) {
    struct stat status {};
    ::stat(path.constData(), &status);
    return status;
}

// Descriptors a case opened for its target, closed by its check.
std::vector<int> g_descriptors;

// Hands the descriptor back so that the call can wrap open().
int Keep(int descriptor) {
    g_descriptors.push_back(descriptor);
    return descriptor;
}

void CloseKept() {
    for (const int descriptor : g_descriptors) {
        ::close(descriptor);
    }
    g_descriptors.clear();
}

// Opens `path` for appending after the older contents and links `link` to the descriptor
// through /proc; the descriptor is the target.
QByteArray LinkToAppendingDescriptor(const QByteArray& path, const QByteArray& link,
                                     const char* through) {
    WriteOlder(path);
    // With O_APPEND each write goes to the end of the file, so the expected result is kOlder
    // followed by kContents.
    const int descriptor = Keep(::open(path.constData(), O_WRONLY | O_APPEND));
    ::symlink((QByteArray(through) + QByteArray::number(descriptor)).constData(), link.constData());
    return link;
}

// The bytes of an access control list as Linux stores it (system.posix_acl_access): the owner
// rw, user 1234 r, the group r, the mask r, others nothing.
QByteArray AccessList() {
    // Eight bytes without padding, 2 + 2 + 4, so the array can be copied as it lies in memory.
    struct Entry {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    const quint32 version = 2;
    // ~0u fills the id of entries that name no particular user. With the 4 bytes of the version,
    // the five entries make 4 + 5 * 8 = 44 bytes.
    const Entry entries[] = {
        {0x01, 6, ~0u}, {0x02, 4, 1234}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    QByteArray bytes(reinterpret_cast<const char*>(&version), sizeof version);
    bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return bytes;
}

QByteArray Attribute(const QByteArray& path, const char* name) {
    char value[256];
    // An attribute that is missing, unreadable or longer than the buffer comes back as "(none)",
    // which matches no expected value. The access list's 44 bytes fit easily.
    const ssize_t length = ::getxattr(path.constData(), name, value, sizeof value);
    return length < 0 ? QByteArray("(none)") : QByteArray(value, length);
}

struct TargetCase {
    const char* name;
    // Prepares the folder `dir` (ending in "/") and returns the path to write, as bytes.
    std::function<QByteArray(const QByteArray& dir)> prepare;
    // The reason the write fails, with "$DIR/" for the folder; empty when it succeeds.
    const char* reason;
    // What must hold afterwards.
    std::function<void(const QByteArray& dir)> check;
    // Set for cases that make device nodes or give a file to another user; without root they are
    // skipped before prepare runs.
    bool needsRoot = false;
};

class WriteTarget : public ::testing::TestWithParam<TargetCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        if (GetParam().needsRoot && ::geteuid() != 0) {
            GTEST_SKIP() << "making device nodes needs root";
        }
        // The closing slash lets the cases append a name directly, and it is what "$DIR/" in the
        // expected reasons stands for.
        dir = QFile::encodeName(m_dir.path()) + '/';
    }
    QByteArray dir;

private:
    // Removes the folder and what is in it when the fixture is destroyed, after the case's check.
    QTemporaryDir m_dir;
};

TEST_P(WriteTarget, WritesOrSaysWhyAndLeavesTheRestAsItWas) {
    const TargetCase& c = GetParam();
    // Has to run before the write, and the path it returns may be a link, a device or a name that
    // does not exist.
    const QByteArray path = c.prepare(dir);
    // Stays empty when nothing is thrown, which compares equal to the "" of the cases that
    // succeed.
    QString reason;
    try {
        // As an encoder that does not look at what write() returns.
        FileWriter::Write(FileNameFromBytes(path),
                          [](QIODevice& out) { static_cast<void>(out.write(kContents)); });
    } catch (const FileWriter::Error& error) {
        reason = error.Reason();
        EXPECT_FALSE(QByteArray(error.what()).contains('\n')) << error.what();
    }
    QString expected = QString::fromUtf8(c.reason);
    // The folder's name is known only at run time. With the folder /tmp/a/, "$DIR/none" becomes
    // "/tmp/a/none".
    expected.replace(QStringLiteral("$DIR/"), QString::fromUtf8(dir));
    EXPECT_EQ(reason, expected);
    // The expectations above are not fatal, so the check still runs after a wrong reason and can
    // close the descriptors its case kept.
    c.check(dir);
}

// A thread that reads a FIFO to its end, as `cat` would.
class FifoReader {
public:
    // Opening a FIFO for reading waits until someone opens it for writing, so the reader needs a
    // thread of its own. A negative stopAfter reads to the end.
    explicit FifoReader(QByteArray path, qsizetype stopAfter = -1)
        : m_thread([this, path, stopAfter] {
            const int descriptor = ::open(path.constData(), O_RDONLY);
            char buffer[4096];
            ssize_t got = 0;
            // The limit is looked at before each read, not within one: with stopAfter = 1 the
            // reader leaves after its first successful read, which may bring up to 4096 bytes.
            while ((stopAfter < 0 || m_read.size() < stopAfter) &&
                   (got = ::read(descriptor, buffer, sizeof buffer)) > 0) {
                m_read.append(buffer, got);
            }
            ::close(descriptor);
        }) {}
    QByteArray Finish() {
        // Joining makes m_read safe to look at from the test's thread. It has to happen exactly
        // once, since destroying a thread that is still joinable ends the process and a second
        // join throws.
        m_thread.join();
        return m_read;
    }

private:
    // Declared before m_thread, so it is constructed before the thread that appends to it starts.
    QByteArray m_read;
    std::thread m_thread;
};

void MakeSocket(const QByteArray& path) {
    // Only the name matters here: bind() creates it in the folder, and it stays there after the
    // descriptor is closed.
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is left alone, so the path is terminated
    // whatever its length.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(server);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WriteTarget,
    ::testing::Values(
        TargetCase{"new_file", [](const QByteArray& dir) { return dir + "out.csv"; }, "",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(ReadAll(dir + "out.csv"), kContents);
                       // The list holds the new file alone, so no temporary file was left beside
                       // it.
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{"out.csv"});
                   }},
        TargetCase{"older_file_keeps_its_permissions",
                   [](const QByteArray& dir) {
                       // 0640 is not what a newly created file gets under the common umask of 022,
                       // which is 0644, so a replacement that did not take over the older mode
                       // would show.
                       WriteOlder(dir + "out.csv", 0640);
                       return dir + "out.csv";
                   },
                   "",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(ReadAll(dir + "out.csv"), kContents);
                       struct stat status {};
                       ::stat((dir + "out.csv").constData(), &status);
                       EXPECT_EQ(status.st_mode & 07777, 0640u);
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{"out.csv"});
                   }},
        TargetCase{"older_file_keeps_its_attributes_and_access_list",
                   [](const QByteArray& dir) {
                       WriteOlder(dir + "out.csv", 0640);
                       ::setxattr((dir + "out.csv").constData(), "user.tag", "kept", 4, 0);
                       // A right for one named user cannot be expressed in the nine permission
                       // bits, so copying the mode alone would lose it.
                       const QByteArray acl = AccessList();
                       ::setxattr((dir + "out.csv").constData(), "system.posix_acl_access",
                                  acl.constData(), acl.size(), 0);
                       return dir + "out.csv";
                   },
                   "",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(ReadAll(dir + "out.csv"), kContents);
                       EXPECT_EQ(Attribute(dir + "out.csv", "user.tag"), "kept");
                       EXPECT_EQ(Attribute(dir + "out.csv", "system.posix_acl_access"),
                                 AccessList());
                       // The list's mask is the group's permission bits.
                       EXPECT_EQ(StatusOf(dir + "out.csv").st_mode & 07777, 0640u);
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{"out.csv"});
                   }},
        // The owner goes first: giving a file away clears its set-ID bits.
        TargetCase{"older_file_of_another_user_keeps_owner_and_set_id_bits",
                   [](const QByteArray& dir) {
                       // The steps after this one change the owner and then set the mode again,
                       // because changing the owner drops the set-ID bits.
                       WriteOlder(dir + "tool.csv", 06755);
                       ::chown((dir + "tool.csv").constData(), 65534, 65534);
                       ::chmod((dir + "tool.csv").constData(), 06755);
                       return dir + "tool.csv";
                   },
                   "",
                   [](const QByteArray& dir) {
                       const struct stat status = StatusOf(dir + "tool.csv");
                       // The case runs as root, so a replacement that kept its creator's ids would
                       // not show 65534 here.
                       EXPECT_EQ(status.st_uid, 65534u);
                       EXPECT_EQ(status.st_gid, 65534u);
                       EXPECT_EQ(status.st_mode & 07777, 06755u);
                       EXPECT_EQ(ReadAll(dir + "tool.csv"), kContents);
                   },
                   true},
        TargetCase{"hard_link_keeps_the_older_contents",
                   [](const QByteArray& dir) {
                       WriteOlder(dir + "out.csv");
                       ::link((dir + "out.csv").constData(), (dir + "other.csv").constData());
                       return dir + "out.csv";
                   },
                   "",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(ReadAll(dir + "out.csv"), kContents);
                       // The new contents have to arrive as a new file under the name out.csv.
                       // Writing into the older file would change other.csv too, as both names
                       // share one inode.
                       EXPECT_EQ(ReadAll(dir + "other.csv"), kOlder);
                   }},
        // A link to a descriptor of this process (so.csv -> /dev/stdout) is a stream: written
        // where the descriptor stands, never renamed over what it names.
        TargetCase{"link_to_an_own_descriptor_appends_where_it_stands",
                   [](const QByteArray& dir) {
                       return LinkToAppendingDescriptor(dir + "log.txt", dir + "so.csv",
                                                        "/proc/self/fd/");
                   },
                   "",
                   [](const QByteArray& dir) {
                       const ino_t inode = StatusOf(dir + "log.txt").st_ino;
                       CloseKept();
                       // Both texts are there, in order: the descriptor was written to, and the
                       // file was neither truncated nor replaced.
                       EXPECT_EQ(ReadAll(dir + "log.txt"), kOlder + kContents);
                       EXPECT_EQ(StatusOf(dir + "log.txt").st_ino, inode);
                       EXPECT_EQ(Type(dir + "so.csv"), S_IFLNK);
                       EXPECT_EQ(Entries(dir), (QList<QByteArray>{"log.txt", "so.csv"}));
                   }},
        TargetCase{"own_descriptor_named_through_dev_fd",
                   [](const QByteArray& dir) {
                       // On Linux /dev/fd is itself a link to /proc/self/fd, so this name reaches
                       // the descriptor through one link more than the case above.
                       return LinkToAppendingDescriptor(dir + "log.txt", dir + "fd.csv",
                                                        "/dev/fd/");
                   },
                   "",
                   [](const QByteArray& dir) {
                       CloseKept();
                       EXPECT_EQ(ReadAll(dir + "log.txt"), kOlder + kContents);
                   }},
        TargetCase{"own_descriptor_of_a_pipe",
                   [](const QByteArray& dir) {
                       int ends[2];
                       // Not an ASSERT, because that would return nothing from a lambda that has
                       // to return a path.
                       EXPECT_EQ(::pipe(ends), 0);
                       // The order matters to the check, which takes index 0 for the reading end
                       // and index 1 for the writing end.
                       Keep(ends[0]);
                       Keep(ends[1]);
                       ::symlink(("/proc/self/fd/" + QByteArray::number(ends[1])).constData(),
                                 (dir + "pipe.csv").constData());
                       // Nobody reads while the contents are written; their 13 bytes fit into the
                       // pipe's buffer, so the write does not wait.
                       return dir + "pipe.csv";
                   },
                   "",
                   [](const QByteArray& dir) {
                       ::close(g_descriptors[1]);
                       char buffer[256] = {};
                       // The writing end was closed just before, so an empty pipe gives 0 here
                       // instead of blocking the test. The maximum on the next line turns a failed
                       // read, -1, into an empty text.
                       const ssize_t got = ::read(g_descriptors[0], buffer, sizeof buffer);
                       EXPECT_EQ(QByteArray(buffer, std::max<ssize_t>(got, 0)), kContents);
                       ::close(g_descriptors[0]);
                       // Both ends were closed by hand, so the list is cleared without
                       // CloseKept(), which would close the same numbers a second time.
                       g_descriptors.clear();
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{"pipe.csv"});
                   }},
        TargetCase{"descriptor_that_is_not_open",
                   [](const QByteArray& dir) {
                       ::symlink("/proc/self/fd/987654", (dir + "gone.csv").constData());
                       return dir + "gone.csv";
                   },
                   "Bad file descriptor",
                   [](const QByteArray& dir) {
                       // The link is all there is: the failed write did not create a file in the
                       // folder.
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{"gone.csv"});
                   }},
        TargetCase{"link_to_a_file_is_written_through",
                   [](const QByteArray& dir) {
                       WriteOlder(dir + "real.csv");
                       ::symlink("real.csv", (dir + "link.csv").constData());
                       return dir + "link.csv";
                   },
                   "",
                   [](const QByteArray& dir) {
                       // The link itself has to survive. Renaming the new file over the path as
                       // given would leave a regular file here and the older contents in real.csv.
                       EXPECT_EQ(Type(dir + "link.csv"), S_IFLNK);
                       EXPECT_EQ(ReadAll(dir + "real.csv"), kContents);
                       EXPECT_EQ(Entries(dir), (QList<QByteArray>{"link.csv", "real.csv"}));
                   }},
        TargetCase{
            "chain_of_links_into_another_folder",
            [](const QByteArray& dir) {
                ::mkdir((dir + "sub").constData(), 0755);
                // The inner link says "real.csv", which counts from sub, where that link lies.
                // Resolved from the folder of outer.csv it would name a file in the wrong place,
                // and sub/real.csv would keep its older contents.
                WriteOlder(dir + "sub/real.csv");
                ::symlink("real.csv", (dir + "sub/inner.csv").constData());
                ::symlink("sub/inner.csv", (dir + "outer.csv").constData());
                return dir + "outer.csv";
            },
            "",
            [](const QByteArray& dir) {
                EXPECT_EQ(ReadAll(dir + "sub/real.csv"), kContents);
                EXPECT_EQ(Type(dir + "sub/inner.csv"), S_IFLNK);
                EXPECT_EQ(Entries(dir + "sub"), (QList<QByteArray>{"inner.csv", "real.csv"}));
            }},
        TargetCase{"dangling_link_creates_its_file",
                   [](const QByteArray& dir) {
                       ::symlink("later.csv", (dir + "link.csv").constData());
                       return dir + "link.csv";
                   },
                   "",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(Type(dir + "link.csv"), S_IFLNK);
                       // The new file appears under the name the link points at, beside the link.
                       EXPECT_EQ(ReadAll(dir + "later.csv"), kContents);
                   }},
        TargetCase{
            "dangling_link_into_a_missing_folder",
            [](const QByteArray& dir) {
                ::symlink((dir + "gone/deeper/x.csv").constData(), (dir + "link.csv").constData());
                return dir + "link.csv";
            },
            R"(it is a link to "$DIR/gone/deeper/x.csv", whose folder "$DIR/gone/deeper" does not exist)",
            [](const QByteArray& dir) {
                // The missing folders are reported, not created.
                EXPECT_EQ(Entries(dir), QList<QByteArray>{"link.csv"});
            }},
        TargetCase{"links_in_a_loop",
                   [](const QByteArray& dir) {
                       ::symlink("b.csv", (dir + "a.csv").constData());
                       ::symlink("a.csv", (dir + "b.csv").constData());
                       return dir + "a.csv";
                   },
                   "Too many levels of symbolic links",
                   [](const QByteArray& dir) {
                       // The two links point at each other, so resolving them never reaches a
                       // file. The reason is the system's own text for that, and both links stay.
                       EXPECT_EQ(Entries(dir), (QList<QByteArray>{"a.csv", "b.csv"}));
                   }},
        TargetCase{"null_device_through_a_link",
                   [](const QByteArray& dir) {
                       ::mknod((dir + "null").constData(), S_IFCHR | 0666, makedev(1, 3));
                       ::symlink("null", (dir + "x.csv").constData());
                       // The node is made in the case's own folder, so a writer that replaced it
                       // by a regular file would be caught by the check without touching the
                       // system's null device.
                       return dir + "x.csv";
                   },
                   "",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(Type(dir + "null"), S_IFCHR);
                       EXPECT_EQ(Type(dir + "x.csv"), S_IFLNK);
                       EXPECT_EQ(Entries(dir), (QList<QByteArray>{"null", "x.csv"}));
                   },
                   true},
        TargetCase{"full_device_reports_no_space",
                   [](const QByteArray& dir) {
                       ::mknod((dir + "full").constData(), S_IFCHR | 0666, makedev(1, 7));
                       // Every write to this device fails for want of space. The encoder ignores
                       // what write() returns, so the error can reach the caller only if the
                       // writer keeps track of it.
                       return dir + "full";
                   },
                   "No space left on device",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(Type(dir + "full"), S_IFCHR);
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{"full"});
                   },
                   true},
        TargetCase{"socket_is_refused",
                   [](const QByteArray& dir) {
                       MakeSocket(dir + "s.csv");
                       return dir + "s.csv";
                   },
                   "it is a socket, which cannot be opened as a file",
                   [](const QByteArray& dir) {
                       // The refusal has to leave the socket's name as it was, neither removed nor
                       // replaced.
                       EXPECT_EQ(Type(dir + "s.csv"), S_IFSOCK);
                   }},
        TargetCase{"folder_is_refused",
                   [](const QByteArray& dir) {
                       ::mkdir((dir + "f.csv").constData(), 0755);
                       return dir + "f.csv";
                   },
                   "it is a folder",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(Entries(dir + "f.csv"), QList<QByteArray>{});
                   }},
        TargetCase{"missing_folder", [](const QByteArray& dir) { return dir + "none/x.csv"; },
                   R"(the folder "$DIR/none" does not exist)",
                   [](const QByteArray& dir) {
                       // Nothing was created, neither the folder nor the file.
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{});
                   }},
        TargetCase{"file_where_a_folder_should_be",
                   [](const QByteArray& dir) {
                       WriteOlder(dir + "plain");
                       // Two levels below the plain file, to see that the reason names the part of
                       // the path that is in the way and not the last folder, "plain/deeper".
                       return dir + "plain/deeper/x.csv";
                   },
                   R"("$DIR/plain" is not a folder)",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(ReadAll(dir + "plain"), kOlder);
                   }},
        TargetCase{"name_longer_than_a_name_may_be",
                   [](const QByteArray& dir) { return dir + QByteArray(300, 'n') + ".csv"; },
                   "a name in the path is longer than the system allows (255 bytes)",
                   [](const QByteArray& dir) {
                       // The name has 300 + 4 = 304 bytes, over the limit of 255.
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{});
                   }},
        TargetCase{"longest_name_still_fits_its_temporary_file",
                   [](const QByteArray& dir) { return dir + QByteArray(251, 'n') + ".csv"; }, "",
                   [](const QByteArray& dir) {
                       // 251 + 4 = 255 bytes, the longest name allowed. A temporary name made by
                       // adding anything to it would be too long, so the writer has to manage
                       // without one.
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{QByteArray(251, 'n') + ".csv"});
                   }},
        TargetCase{"path_longer_than_a_path_may_be",
                   [](const QByteArray& dir) {
                       QByteArray path = dir;
                       // Each round adds 51 bytes, so the loop ends between 4200 and 4250 whatever
                       // the length of the temporary folder's name.
                       while (path.size() < 4200) {
                           path += QByteArray(50, 'd') + '/';
                       }
                       // Fills up to 4300 bytes exactly, the number in the reason. The fill is 46
                       // to 96 characters, so each name stays below 255 bytes and only the length
                       // of the whole path is at fault.
                       return path + QByteArray(4300 - path.size() - 4, 'x') + ".csv";
                   },
                   "the path is 4300 bytes long, longer than the system allows (4095)",
                   [](const QByteArray& dir) {
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{});
                   }},
        TargetCase{"name_not_utf8_is_used_as_its_bytes",
                   [](const QByteArray& dir) { return dir + "bad\xff\xfe.csv"; }, "",
                   [](const QByteArray& dir) {
                       // The bytes 0xFF and 0xFE never occur in UTF-8. A conversion that put
                       // replacement characters in their place would give a file of another name,
                       // which the raw listing shows.
                       EXPECT_EQ(Entries(dir), QList<QByteArray>{"bad\xff\xfe.csv"});
                       EXPECT_EQ(ReadAll(dir + "bad\xff\xfe.csv"), kContents);
                   }}),
    testing_named::CaseName());

// A FIFO with a reader gets the contents as written, and stays a FIFO; one whose reader leaves
// early fails with the reason, and the process lives on (no SIGPIPE).
TEST(WriteFifo, TheReaderGetsEverythingOrTheWriteFailsWithBrokenPipe) {
    QTemporaryDir folder;
    const QByteArray pipe = QFile::encodeName(folder.filePath(QStringLiteral("pipe.csv")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
    // Started before the write, which needs a reader at the other end.
    FifoReader reader(pipe);
    FileWriter::Write(QString::fromUtf8(pipe), [](QIODevice& out) { out.write(kContents); });
    // The reader sees the end of the data only once the writing side is closed, so this also shows
    // that Write() closed the FIFO.
    EXPECT_EQ(reader.Finish(), kContents);
    EXPECT_EQ(Type(pipe), S_IFIFO);

    // The same FIFO serves again, which works only because the first write left it one. This
    // reader leaves after its first data.
    FifoReader early(pipe, 1);
    // 4 MB, written up to 16 times, makes 64 MB. That is far more than a pipe buffers, so the
    // writer is bound to meet the closed end.
    const QByteArray big(1 << 22, 'x');
    try {
        FileWriter::Write(QString::fromUtf8(pipe), [&big](QIODevice& out) {
            // Stops at the first short write, as an encoder that does look at the result would.
            for (int i = 0; i < 16 && out.write(big) == big.size(); ++i) {
            }
        });
        ADD_FAILURE() << "a FIFO without a reader took 64 MB";
    } catch (const FileWriter::Error& error) {
        EXPECT_EQ(error.Reason(), QStringLiteral("Broken pipe"));
    }
    // Needed even though the bytes are of no interest: the thread has to be joined before the
    // reader is destroyed.
    early.Finish();
    EXPECT_EQ(Type(pipe), S_IFIFO);
    EXPECT_EQ(Entries(QFile::encodeName(folder.path())), QList<QByteArray>{"pipe.csv"});
}

// Where the file system has unnamed files, the new contents have no name until they are
// complete: nothing can be left behind, whatever ends the process.
TEST(WriteUnnamed, NothingButTheOlderFileIsInTheFolderWhileWriting) {
    QTemporaryDir folder;
    const QByteArray dir = QFile::encodeName(folder.path());
    // Asks the file system itself, by opening an unnamed file in the folder. The file is gone as
    // soon as the descriptor is closed.
    const int probe = ::open(dir.constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) {
        GTEST_SKIP() << "the file system of " << dir.constData() << " has no unnamed files";
    }
    ::close(probe);
    // The order matters little: the second round finds the out.csv of the first and puts the older
    // contents into it, so that round replaces a file where the first creates one.
    for (const bool older : {false, true}) {
        if (older) {
            WriteOlder(dir + "/out.csv");
        }
        QList<QByteArray> seen;
        FileWriter::Write(QString::fromUtf8(dir + "/out.csv"), [&](QIODevice& out) {
            out.write(kContents);
            // Taken inside the callback, after the contents were handed over and before Write()
            // has finished, the moment at which a named temporary file would be visible.
            seen = Entries(dir);
        });
        // The first round sees an empty folder and the second the older file alone.
        EXPECT_EQ(seen, older ? QList<QByteArray>{"out.csv"} : QList<QByteArray>{}) << older;
        EXPECT_EQ(ReadAll(dir + "/out.csv"), kContents);
        EXPECT_EQ(Entries(dir), QList<QByteArray>{"out.csv"});
    }
}

// A write that fails part of the way, for a reason that is not the file's: the writer's own
// exception, a size limit (ulimit -f), which would otherwise kill the process with SIGXFSZ, and
// memory running out in the writer. Each is a reason; the older file stays whole and nothing is
// left.
struct FailureCase {
    const char* name;
    // Runs as the encoder under the lowered size limit and either throws or writes too much.
    std::function<void(QIODevice&)> write;
    const char* reason;
};

class WriteFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteFailure, IsAReasonAndKeepsTheOlderFile) {
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("out.csv")));
    // Written before the limit is lowered, so there is a whole file that the failed write could
    // damage.
    WriteOlder(path);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limit = previous;
    // Only the soft limit changes, which lets the process raise it again without privileges. 4096
    // bytes leave room for the 13 of kContents, so the two throwing cases fail for their own
    // reason, while the 65536 bytes of the size case do not fit.
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString reason;
    try {
        FileWriter::Write(QString::fromUtf8(path), GetParam().write);
        ADD_FAILURE() << "no error";
    } catch (const FileWriter::Error& error) {
        // Noted here and compared only after the limit is back, since the limit holds for the
        // whole process, the test's own output files included.
        reason = error.Reason();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(reason, QString::fromUtf8(GetParam().reason));
    // The older bytes are complete, so the failed write never touched the file under its own name.
    EXPECT_EQ(ReadAll(path), kOlder);
    EXPECT_EQ(Entries(QFile::encodeName(folder.path())), QList<QByteArray>{"out.csv"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailure,
    ::testing::Values(FailureCase{"writer_throws",
                                  [](QIODevice& out) {
                                      // Some contents are written before the exception, so there
                                      // is unfinished output to discard.
                                      out.write(kContents);
                                      // The text of an exception from the encoder becomes the
                                      // reason unchanged.
                                      throw std::runtime_error("the encoder gave up");
                                  },
                                  "the encoder gave up"},
                      FailureCase{"size_limit",
                                  [](QIODevice& out) { out.write(QByteArray(1 << 16, 'x')); },
                                  "File too large"},
                      FailureCase{"memory_runs_out",
                                  [](QIODevice& out) {
                                      out.write(kContents);
                                      // The text of a bad_alloc is up to the standard library, so
                                      // the reason expected here is the writer's own wording.
                                      throw std::bad_alloc();
                                  },
                                  "not enough memory"}),
    testing_named::CaseName());

TEST(WriteFailure, NotEnoughMemoryIsTheReasonMemoryRunningOutGives) {
    // The same text as the reason in the memory_runs_out case, so a caller can use it for its own
    // shortage of memory.
    EXPECT_EQ(FileWriter::NotEnoughMemory(), QStringLiteral("not enough memory"));
}

// Messages stay one line whatever the name holds.
TEST(WriteMessage, ControlCharactersAndBadBytesInTheNameAreEscaped) {
    // The name holds a line break, a tab, a quote, a backslash and a byte that is not UTF-8, one
    // of each kind that needs escaping.
    const QString path = FileNameFromBytes("/nonexistent/a\nb\t\"c\\\xff.csv");
    try {
        FileWriter::Write(path, [](QIODevice&) {});
        ADD_FAILURE() << "no error";
    } catch (const FileWriter::Error& error) {
        // In a raw string the backslashes are literal: the line break is shown as a backslash and
        // an n, the quote and the backslash each get a backslash in front, and the stray byte
        // appears as its hexadecimal value.
        EXPECT_STREQ(error.what(), R"(cannot write "/nonexistent/a\nb\t\"c\\\xff.csv": )"
                                   R"(the folder "/nonexistent" does not exist)");
        // Only the message is escaped; Path() gives the name as it was passed in, so it can still
        // be used to open the file.
        EXPECT_EQ(error.Path(), path);
    }
}

} // namespace
