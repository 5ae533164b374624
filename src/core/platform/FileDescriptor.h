#pragma once

// An open file descriptor that is closed when it goes out of scope.

#include <QString>

class TFileDescriptor
{
public:
    // Opens `path` for reading only. Never blocks on a FIFO and never takes a terminal.
    static TFileDescriptor openForReading(const QString &path);

    explicit TFileDescriptor(int fd) : m_fd(fd) {}
    TFileDescriptor(const TFileDescriptor &) = delete;
    TFileDescriptor &operator=(const TFileDescriptor &) = delete;
    ~TFileDescriptor();

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    // Closes now and reports whether the close succeeded (a write error can show only here).
    bool close();

private:
    int m_fd;
};
