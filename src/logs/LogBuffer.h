#pragma once

// The running log: what backup runs did, one stamped line per event. It lives in memory for the
// whole program run (the Logs window shows it as it grows), starts as the content of Logs.txt,
// optionally pruned to the most recent dates, and is written back by SaveLog.

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>

class LogBuffer : public QObject
{
    Q_OBJECT

public:
    explicit LogBuffer(const QString &fileName, QObject *parent = nullptr);

    // Replaces the lines by the file's (a missing file gives an empty log), pruned with
    // TrimLogDays when `keepDays`. Nothing is written back here.
    void Load(bool keepDays);
    // Appends "yyyy-mm-dd hh:nn " + message as one line; an empty message adds an empty line.
    void AddLog(const QString &message);
    // Writes every line to the file (UTF-16LE, mark, CR LF after each line). Throws FileError.
    void SaveLog();
    // Removes every line (the caller saves when the user confirmed a clear).
    void Clear();

    const QStringList &Lines() const { return m_lines; }
    const QString &FileName() const { return m_fileName; }

    // Keeps the lines of the 31 most recent log dates, counted from the last line up; lines
    // whose first word is empty are kept and not counted.
    static void TrimLogDays(QStringList &lines);

    // The clock the stamps are taken from; tests fix it.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void LineAdded(const QString &line);
    // The whole content changed (loaded or cleared).
    void Reset();

private:
    QString m_fileName;
    QStringList m_lines;
    std::function<QDateTime()> m_clock;
};
