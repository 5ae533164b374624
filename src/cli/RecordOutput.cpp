/*
 * Collects rows of JSON values and renders them on request as tab-separated text or a JSON array.
 * The values keep their type until Text is called, so the JSON form has real numbers and booleans
 * where the other has plain words.
 */
#include "RecordOutput.h"

#include "core/platform/FileNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

QString fieldText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case QJsonValue::Double:
        // Meant for whole numbers: toInteger gives 0 for a number with a fraction.
        return QString::number(value.toInteger());
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

} // namespace

QString IsoDateTime(const QDateTime &localTime)
{
    // Qt::ISODate writes the offset only for a time that is defined by one; a plain local time
    // would come out without it.
    return localTime.toOffsetFromUtc(localTime.offsetFromUtc()).toString(Qt::ISODate);
}

std::optional<TOutputFormat> OutputFormatNamed(const QString &word)
{
    if (word == QStringLiteral("tsv"))
        return TOutputFormat::Tsv;
    if (word == QStringLiteral("json"))
        return TOutputFormat::Json;
    return std::nullopt;
}

TRecordOutput::TRecordOutput(QStringList columns) : m_columns(std::move(columns)) {}

void TRecordOutput::AddRow(const QList<QJsonValue> &values)
{
    QList<QJsonValue> row;
    for (const QJsonValue &value : values)
        row.append(value.isString() ? QJsonValue(DisplayFileName(value.toString())) : value);
    m_rows.append(row);
}

QString TRecordOutput::Text(TOutputFormat format) const
{
    return format == TOutputFormat::Json ? json() : tsv();
}

QString TRecordOutput::tsv() const
{
    QString text = m_columns.join(u'\t') + u'\n';
    for (const QList<QJsonValue> &row : m_rows) {
        QStringList fields;
        for (const QJsonValue &value : row)
            fields.append(fieldText(value));
        text += fields.join(u'\t') + u'\n';
    }
    return text;
}

QString TRecordOutput::json() const
{
    QJsonArray array;
    for (const QList<QJsonValue> &row : m_rows) {
        QJsonObject object;
        // A row shorter than the columns is filled with nulls. QJsonObject sorts its keys, so the
        // fields appear by name and not in column order.
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            object.insert(m_columns[i], row.value(i));
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}
