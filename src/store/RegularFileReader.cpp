/*
 * Reads a file only when it is a regular file no larger than a bound. The path is checked with
 * stat before anything is opened, opened without blocking, and checked again with fstat on the
 * open descriptor; only then is it read until end of file. The small helpers build the Result for
 * each way of giving up, and Descriptor closes the descriptor on every return path.
 */
#include "store/RegularFileReader.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Outcome = RegularFileReader::Outcome;
using Result = RegularFileReader::Result;

Result failed(int error)
{
    // A missing file carries no reason; every other errno becomes Failed with its strerror text.
    if (error == ENOENT)
        return {Outcome::Missing, {}, {}};
    return {Outcome::Failed, {}, QString::fromLocal8Bit(std::strerror(error))};
}

Result notRegular(mode_t mode)
{
    const char *kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "of an unknown kind";
    // For example, "not a regular file but a FIFO".
    return {Outcome::NotRegular, {}, QStringLiteral("not a regular file but %1").arg(QLatin1String(kind))};
}

Result tooLarge(qint64 maxBytes)
{
    // For a bound of 4 * 1024 * 1024 this reads "larger than 4 MiB".
    return {Outcome::TooLarge, {},
            QStringLiteral("larger than %1").arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeIecFormat))};
}

// Closes the descriptor once when it goes out of scope, and not at all when open failed and
// returned -1. Copying is deleted so that no second close can happen.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};
}

RegularFileReader::Result RegularFileReader::read(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    // Looked at before it is opened: opening a device can do something by itself.
    if (::stat(name.constData(), &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode))
        return notRegular(info.st_mode);

    // Without blocking, and checked again on what was opened: it may have been replaced meanwhile.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return failed(errno);
    if (::fstat(fd.get(), &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode))
        return notRegular(info.st_mode);
    if (info.st_size > maxBytes)
        return tooLarge(maxBytes);

    // Sized by the file, not by the bound, with one byte more to see its end (or that it grew).
    QByteArray content(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qint64 used = 0;
    for (;;) {
        // The buffer is full. With a bound of 100 and st_size 10, the buffer starts at 11 bytes.
        // If the file grew, it fills: 11 is not over 100, so it grows to min(101, 22) = 22, then
        // 44, 88 and 101. Filling 101 bytes exceeds the bound and gives TooLarge.
        if (used == content.size()) {
            if (used > maxBytes)
                return tooLarge(maxBytes);
            content.resize(qsizetype(qMin(maxBytes + 1, used * 2)));
        }
        const ssize_t n = ::read(fd.get(), content.data() + used, size_t(content.size() - used));
        // An interrupted read is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(errno);
        if (n == 0)
            break;
        used += n;
    }
    // Drops the spare byte and whatever growth was not filled.
    content.truncate(qsizetype(used));
    return {Outcome::Read, content, {}};
}
