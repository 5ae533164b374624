/*
 * Turns a word and its fields into one line of text and back. Percent-encoding leaves no space or
 * line break inside a field, which is why decoding can simply split at spaces.
 */
#include "CommandChannel.h"

#include "FileNames.h"

namespace
{
const QString kRequestWord = QStringLiteral("fernhold-command");
} // namespace

QByteArray EncodeChannelLine(const QString &word, const QStringList &fields)
{
    QByteArray line = word.toLatin1();
    for (const QString &field : fields)
        line += ' ' + TextToFileName(field).toPercentEncoding();
    return line + '\n';
}

TChannelLine DecodeChannelLine(const QByteArray &line)
{
    QByteArray body = line;
    if (body.endsWith('\n'))
        body.chop(1);
    const QList<QByteArray> parts = body.split(' ');
    TChannelLine decoded;
    decoded.Word = QString::fromLatin1(parts.first());
    // An empty field survives: it is written as a space with nothing behind it, and split returns
    // an empty part for it.
    for (qsizetype i = 1; i < parts.size(); ++i)
        decoded.Fields.append(FileNameToText(QByteArray::fromPercentEncoding(parts[i])));
    return decoded;
}

QByteArray EncodeCommandRequest(const QString &dataFolder, const QStringList &command)
{
    return EncodeChannelLine(
        kRequestWord, QStringList{QString::number(CommandProtocolVersion), dataFolder} + command);
}

bool IsCommandRequest(const QByteArray &line)
{
    // The space keeps a longer word with the same beginning from matching.
    return line.startsWith(kRequestWord.toLatin1() + ' ');
}
