#pragma once

// What the history window can preview of a file: a picture or the beginning of a text file,
// chosen by the file's extension.

#include <QString>
#include <optional>

enum class TPreviewKind { None, Picture, Text };

// By the extension, letter case aside for a to z.
TPreviewKind PreviewKindOf(const QString &fileName);

// How many bytes of a text file the preview shows.
inline constexpr qint64 kTextPreviewBytes = 1024;

// The first kTextPreviewBytes bytes of the file as 8-bit text; nothing when it cannot be read.
std::optional<QString> TextPreview(const QString &fileName);
