#pragma once

// An open file descriptor that is closed when it goes out of scope.

#include <QByteArrayView>
#include <QString>

class TFileDescriptor
{
public:
    // Opens `path` for reading only. Never blocks on a FIFO and never takes a terminal.
    static TFileDescriptor openForReading(const QString &path);

    explicit TFileDescriptor(int fd) : m_fd(fd) {}
    TFileDescriptor(TFileDescriptor &&other) noexcept;
    TFileDescriptor &operator=(TFileDescriptor &&other) noexcept;
    TFileDescriptor(const TFileDescriptor &) = delete;
    TFileDescriptor &operator=(const TFileDescriptor &) = delete;
    ~TFileDescriptor();

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    // Writes all of `bytes`, going on after interruptions and short writes; false, with errno
    // set, on an error (EIO when the file takes no byte at all).
    bool writeAll(QByteArrayView bytes) const;
    // Closes now and reports whether the close succeeded (a write error can show only here).
    bool close();

private:
    int m_fd;
};
