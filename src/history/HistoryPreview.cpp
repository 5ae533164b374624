/*
 * Judges by the extension alone whether a file can be shown as a picture or as text, and reads the
 * beginning of a text file. The two calls are independent: TextPreview reads the file it is given
 * without asking for its kind, so the caller picks the call that fits.
 */
#include "HistoryPreview.h"

#include "core/TextHelpers.h"
#include "core/Tokens.h"
#include "core/platform/FileIO.h"

#include <QStringList>
#include <algorithm>

namespace
{

// PNG joins the picture formats because Qt decodes it as readily as the others.
const QStringList kPictureExtensions = {".gif", ".jpg", ".jpeg", ".bmp",
                                        ".ico", ".emf", ".wmf",  ".png"};
const QStringList kTextExtensions = {".txt",  ".ini",  ".c",   ".cpp", ".bpr",  ".hpp", ".h",
                                     ".java", ".jav",  ".php", ".log", ".pas",  ".dpr", ".bat",
                                     ".asm",  ".inc",  ".sql", ".asp", ".aspx", ".src", ".cfg",
                                     ".js",   ".todo", ".bas", ".css"};

// Compares with each entry in turn, ASCII letter case aside, so ".JPG" is found through ".jpg".
// Entries need their leading dot.
bool listed(const QStringList &extensions, const QString &extension)
{
    return std::any_of(extensions.begin(), extensions.end(), [&](const QString &listedOne) {
        return SameTextAscii(listedOne, extension);
    });
}

} // namespace

TPreviewKind PreviewKindOf(const QString &fileName)
{
    const QString extension = ExtensionPart(fileName);
    if (extension.isEmpty())
        return TPreviewKind::None;
    if (listed(kPictureExtensions, extension))
        return TPreviewKind::Picture;
    if (listed(kTextExtensions, extension))
        return TPreviewKind::Text;
    return TPreviewKind::None;
}

std::optional<QString> TextPreview(const QString &fileName)
{
    QByteArray bytes;
    if (!ReadFilePart(fileName, bytes, kTextPreviewBytes, 0))
        return std::nullopt;
    return QString::fromLocal8Bit(bytes);
}
