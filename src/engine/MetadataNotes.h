#pragma once

// What the target of a run could not hold of its sources' metadata, told in the log once per run
// and part, with the reason its file system gave: "Not kept on this target: extended attributes
// (Operation not supported)". Such a copy still succeeds: its content is all there.

#include "core/platform/FileMetadata.h"

#include <QString>
#include <array>

class LogBuffer;

class TMetadataNotes
{
public:
    explicit TMetadataNotes(LogBuffer &log) : m_log(log) {}

    // Logs each part of `loss` that was not told yet in this run.
    void Note(const TMetadataLoss &loss);

private:
    LogBuffer &m_log;
    std::array<bool, MetadataPartCount> m_told{};
};

// The line for a remote target, which holds file contents and at most their times.
QString NotKeptOnRemoteText();
