// One save of a file, as the application makes it, in a process of its own: for the tests
// that need the save to be another user's, or to be caught in the middle.
//   SaveProbe PATH SIZE [document] [in-place] [stop-at-first-write] [read-first]
// writes SIZE bytes of text over PATH and prints the write's error code (0 when it
// succeeded), and "kept PATH" after it where a failed save left the file torn and PATH holds
// its old text whole, and "taking room PATH" for each copy of an older text that a save refused
// for room found. document: saved as the application saves a document, which a folder that
// refuses the temporary copy has written over itself. in-place: the same, and root's pass
// over permissions is given up, so that a read-only folder refuses it as it refuses an
// ordinary user. stop-at-first-write: the process stops as it is about to write the first
// byte of the new text (the temporary copy made and locked; or, in place, the old text
// copied aside and the room reserved), prints "stopped" and waits there to be killed.
// read-first: the file
// is read first, as a document is opened, then "read" is printed, and the save waits for
// a line on its input.
#include "platform/files/FolderItem.h"
#include "support/FilePermissions.h"

#include <QFile>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
void stopHere(int)
{
    static const char line[] = "stopped\n";
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line, sizeof line - 1);
    for (;;)
        ::pause();
}

// From now on a write of size bytes to any file but the standard ones (the new text, not
// the copy of the old one) raises SIGSYS instead.
bool stopAtFirstWrite(quint32 size)
{
    struct sigaction action {};
    action.sa_handler = stopHere;
    if (::sigaction(SIGSYS, &action, nullptr) != 0)
        return false;
    // The low halves of the first argument, the file descriptor, and of the third, the size.
    constexpr unsigned low =
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        4;
#else
        0;
#endif
    constexpr unsigned firstArgument = offsetof(seccomp_data, args) + low;
    constexpr unsigned thirdArgument = offsetof(seccomp_data, args) + 2 * sizeof(__u64) + low;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, firstArgument),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 3, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, thirdArgument),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, size, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    bool document = false;
    bool inPlace = false;
    bool stop = false;
    bool readFirst = false;
    for (int i = 3; i < argc; ++i) {
        document = document || std::strcmp(argv[i], "document") == 0;
        inPlace = inPlace || std::strcmp(argv[i], "in-place") == 0;
        stop = stop || std::strcmp(argv[i], "stop-at-first-write") == 0;
        readFirst = readFirst || std::strcmp(argv[i], "read-first") == 0;
    }
    FolderItem file(QFile::decodeName(argv[1]));
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (readFirst) {
        if (!file.ReadAll())
            return 4;
        std::printf("read\n");
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 5;
    }
    // Cut in place: a second copy would double what the save's memory is measured against.
    QByteArray data = QByteArray("the new text\n").repeated(std::atoi(argv[2]) / 13 + 1);
    data.truncate(std::atoi(argv[2]));
    std::optional<FilePermissionsApply> permissions;
    if (inPlace)
        permissions.emplace();
    if (stop && !stopAtFirstWrite(quint32(data.size())))
        return 3;
    file.WriteAll(data, document || inPlace);
    std::printf("%d\n", file.LastErrorCode);
    // A save that left the file torn says where the old text is whole.
    if (!file.KeptCopyPath().isEmpty())
        std::printf("kept %s\n", QFile::encodeName(file.KeptCopyPath()).constData());
    // A save refused for room names the copies of older texts that take room.
    for (const QString &copy : file.CopiesTakingRoom())
        std::printf("taking room %s\n", QFile::encodeName(copy).constData());
    return 0;
}
