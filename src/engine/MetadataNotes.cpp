/*
 * Words the log lines about metadata that a target does not keep, going through a loss part by
 * part for a file system and giving one fixed line for an rclone remote.
 */
#include "MetadataNotes.h"

#include "core/platform/SystemError.h"
#include "logs/LogBuffer.h"

namespace
{
const QString kNotKept = QStringLiteral("Not kept on this target: ");
} // namespace

void TMetadataNotes::Note(const TMetadataLoss &loss)
{
    for (int part = 0; part < MetadataPartCount; ++part) {
        const int error = loss.Errors[size_t(part)];
        // The mark is kept per part, not per error: a second, different error for the same part
        // adds no line.
        if (error == 0 || m_told[size_t(part)])
            continue;
        m_told[size_t(part)] = true;
        m_log.AddLog(kNotKept + MetadataPartName(TMetadataPart(part)) + QStringLiteral(" (") +
                     ErrorText(error) + u')');
    }
}

QString NotKeptOnRemoteText()
{
    return kNotKept +
           QStringLiteral("owners, permission bits, extended attributes, ACLs, hard links, holes "
                          "of sparse files (an rclone remote holds file contents, and times where "
                          "its server keeps them)");
}
