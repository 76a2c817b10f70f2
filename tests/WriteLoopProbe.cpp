// Writes one file over and over, in a child process that is killed (SIGKILL) at a random
// moment, as many times as asked; after each kill it reads the file, which must hold one
// of the two versions whole. Runs alone, without threads, so that it may fork.
//   WriteLoopProbe PATH document|preferences ROUNDS
// prints "whole N torn M leftovers L": L counts the temporary copies left beside the file
// after one more write (which removes those of the killed writes first).
#include "platform/files/FolderItem.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray readNative(const QByteArray &path)
{
    QByteArray data;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    ::close(fd);
    return data;
}

// Entries beside the file, in a folder of its own.
int leftoversBeside(const QByteArray &path)
{
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    int count = 0;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *e = ::readdir(dir)) {
            const QByteArray entry(e->d_name);
            count += entry != "." && entry != ".." && entry != name;
        }
        ::closedir(dir);
    }
    return count;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QByteArray path(argv[1]);
    const bool document = qstrcmp(argv[2], "document") == 0;
    const int rounds = std::atoi(argv[3]);
    FolderItem file(QFile::decodeName(path));
    const qsizetype size = document ? 256 * 1024 : 400;
    const QByteArray first = QByteArray("first version\n").repeated(size / 14);
    const QByteArray second = QByteArray("the second version\n").repeated(size / 19);
    const auto write = [&](const QByteArray &data) { return file.WriteAll(data, document); };
    if (!write(first))
        return 3;

    int whole = 0;
    int torn = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = ::fork();
        if (child < 0)
            return 4;
        if (child == 0) {
            for (int i = 0;; ++i)
                write(i % 2 ? first : second);
        }
        ::usleep(QRandomGenerator::global()->bounded(4000u));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray found = readNative(path);
        if (found == first || found == second)
            ++whole;
        else
            ++torn;
    }
    if (!write(second))
        return 5;
    std::printf("whole %d torn %d leftovers %d\n", whole, torn, leftoversBeside(path));
    return 0;
}
