#include "LogBuffer.h"

#include "core/DateText.h"
#include "core/StrList.h"
#include "core/platform/FileNames.h"

#include <vector>

namespace
{

// The date a log line starts with; an invalid date ("no date") when its first word is not one.
QDate lineDate(QStringView firstWord)
{
    return TextToDate(firstWord).date();
}

} // namespace

LogBuffer::LogBuffer(const QString &fileName, QObject *parent)
    : QObject(parent), m_fileName(fileName), m_clock(&QDateTime::currentDateTime)
{
}

void LogBuffer::Load(bool keepDays)
{
    TStrList file;
    file.LoadFromFile(m_fileName);
    m_lines = file.Lines();
    if (keepDays)
        TrimLogDays(m_lines);
    emit Reset();
}

void LogBuffer::AddLog(const QString &message)
{
    QString line;
    if (!message.isEmpty()) {
        const QDateTime now = m_clock();
        line = DateText(now) + u' ' + now.toString(QStringLiteral("hh")) +
               FormatSettings().TimeSeparator + now.toString(QStringLiteral("mm")) + u' ' +
               DisplayFileName(message);
    }
    m_lines.append(line);
    emit LineAdded(line);
}

void LogBuffer::SaveLog()
{
    TStrList file;
    for (const QString &line : m_lines)
        file.Add(line);
    file.SaveToFile(m_fileName);
}

void LogBuffer::Clear()
{
    m_lines.clear();
    emit Reset();
}

void LogBuffer::TrimLogDays(QStringList &lines)
{
    constexpr int kKeptDateChanges = 30;
    QDate previous; // invalid: no date
    int changes = 0;
    std::vector<bool> removed(size_t(lines.size()), false);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString &line = lines[i];
        const qsizetype space = line.indexOf(u' ');
        const QStringView word =
            TrimBlanks(QStringView(line).left(space < 0 ? line.size() : space));
        if (word.isEmpty())
            continue;
        // A line without a date counts as one change after a dated line, and the dated line
        // that follows it then starts afresh without counting.
        const QDate date = lineDate(word);
        if (!previous.isValid())
            previous = date;
        if (date != previous)
            ++changes;
        previous = date;
        removed[size_t(i)] = changes > kKeptDateChanges;
    }
    QStringList kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!removed[size_t(i)])
            kept.append(lines[i]);
    }
    lines = kept;
}
