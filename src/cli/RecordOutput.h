#pragma once

// What the tool prints for scripts: rows of named fields, either tab-separated under a header
// line or as a JSON array of objects. Numbers stay raw (no thousands separators, no units) and
// dates are ISO 8601 in both forms, so that a script reads them without knowing the locale.

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class TOutputFormat {
    Tsv,
    Json,
};

// A local time as ISO 8601 with its offset from UTC ("2013-09-20T10:11:12+02:00").
QString IsoDateTime(const QDateTime &localTime);

// The format named by `word` ("tsv" or "json"); nothing for any other word.
std::optional<TOutputFormat> OutputFormatNamed(const QString &word);

class TRecordOutput
{
public:
    // `columns` names the fields in the order of the tab-separated columns.
    explicit TRecordOutput(QStringList columns);

    // Adds a row: one value per column, in column order. A null value is an empty field.
    void AddRow(const QList<QJsonValue> &values);

    // The whole output, ending with a line break. Names that are not valid UTF-8 show their
    // odd bytes as "\xE9" in both forms.
    QString Text(TOutputFormat format) const;

private:
    QString tsv() const;
    QString json() const;

    QStringList m_columns;
    QList<QList<QJsonValue>> m_rows;
};
