/*
 * Converts names in runs: stretches of valid UTF-8 go through Qt's codec whole, and only the bytes
 * or code points between them are handled singly. sequenceLength decides what is valid on the way
 * in and isEscape finds the escaped bytes on the way out, so a change to one must be matched in
 * the other or names stop round-tripping. The URL functions build on the same two conversions.
 */
#include "FileNames.h"

#include <QStringDecoder>
#include <algorithm>

namespace
{

// Bytes below 0x80 are valid on their own, so only 0x80 to 0xFF are ever escaped: 0xE9 becomes
// 0xDC00 + 0xE9 = 0xDCE9.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 when there is none: no
// overlong forms, no surrogates, nothing above U+10FFFF (what strict decoders refuse too).
int sequenceLength(const uchar *s, qsizetype available)
{
    const uchar lead = s[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0;
    // The lowest code point that needs this many bytes. C0 AF decodes to 0x2F, which is below
    // 0x80, so it is refused as overlong.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a name that stops
    // inside a sequence.
    if (available < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if (!isContinuation(s[k]))
            return 0;
        code = (code << 6) | (s[k] & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Valid UTF-8 as text. A name may start with the bytes of a byte-order mark, and they are part
// of it: QString::fromUtf8 would drop them.
QString decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool isEscape(char16_t c)
{
    return c >= kFirstEscape && c <= kLastEscape;
}

} // namespace

QString FileNameToText(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    QString text;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size;) {
        if (const int length = sequenceLength(data + i, size - i)) {
            i += length;
            continue;
        }
        // The valid run before the bad byte goes first to keep the order; it is empty when two bad
        // bytes are adjacent.
        text += decodeUtf8(bytes.sliced(runStart, i - runStart));
        text += QChar(char16_t(kEscapeBase + data[i]));
        runStart = ++i;
    }
    // runStart moves only past an escaped byte, so 0 means there was none and the whole name
    // converts at once.
    if (runStart == 0)
        return decodeUtf8(bytes);
    text += decodeUtf8(bytes.sliced(runStart));
    return text;
}

QByteArray TextToFileName(QStringView text)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The second half of a surrogate pair is part of a character, not an escaped byte.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // U+1F4C1 is D83D DCC1, and its second half lies in the escape range: without this
            // skip it would be written as the byte 0xC1.
            ++i;
            continue;
        }
        if (!isEscape(c))
            continue;
        // The run stops before the escape, because toUtf8 would write a replacement for a lone
        // surrogate and lose the byte.
        bytes += text.sliced(runStart, i - runStart).toUtf8();
        bytes += char(c - kEscapeBase);
        runStart = i + 1;
    }
    if (runStart == 0)
        return text.toUtf8();
    bytes += text.sliced(runStart).toUtf8();
    return bytes;
}

QString DisplayFileName(QStringView text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return isEscape(c.unicode()); }))
        return text.toString();
    QString shown;
    shown.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool paired = QChar::isLowSurrogate(c) && i > 0 && text[i - 1].isHighSurrogate();
        if (isEscape(c) && !paired)
            shown += QStringLiteral("\\x") +
                     QString::number(c - kEscapeBase, 16).toUpper().rightJustified(2, u'0');
        else
            shown += QChar(c);
    }
    return shown;
}

QUrl FileNameToUrl(const QString &path)
{
    // The bytes are percent-encoded, not the text, so 0xE9 becomes %E9, and a "#" or "?" in a name
    // cannot end the path.
    return QUrl::fromEncoded("file://" + TextToFileName(path).toPercentEncoding("/"));
}

QString UrlToFileName(const QUrl &url)
{
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing and the decoding yields the
    // name's raw bytes.
    return FileNameToText(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}
