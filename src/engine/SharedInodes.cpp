/*
 * Keeps two records by file identity: which files were claimed, and where the first copy of each
 * arrived. LinkOrCopy claims but records no arrival, so its caller has to call Arrived after a
 * successful copy, or later names are copied in full.
 */
#include "SharedInodes.h"

bool TSharedInodes::ClaimedBefore(const TFileIdentity &identity)
{
    if (m_claimed.contains(identity))
        return true;
    m_claimed.insert(identity);
    return false;
}

void TSharedInodes::Arrived(const TFileIdentity &identity, TFirstCopy copy)
{
    if (!m_arrived.contains(identity))
        m_arrived.insert(identity, std::move(copy));
}

TCopyResult TSharedInodes::LinkOrCopy(const std::optional<TFileIdentity> &shared,
                                      const TTargetFolder &folder, const QString &name,
                                      const TKeptVersionPlace *keepReplaced,
                                      const std::function<TCopyResult()> &copy)
{
    if (!shared || !ClaimedBefore(*shared))
        return copy();
    const auto found = m_arrived.constFind(*shared);
    // Claimed without a recorded arrival, as after a failed first copy: there is nothing to link
    // to.
    if (found == m_arrived.cend())
        return copy();
    const TFirstCopy &first = *found;
    const TTargetFolder from = TTargetFolder::OpenExisting(first.Root, first.Relative);
    TKernelCopyResult linked = from.IsOpen()
                                   ? LinkFileReplacing(from, first.Name, folder, name, keepReplaced)
                                   : TKernelCopyResult{.Error = from.Error()};
    if (linked.Copied) {
        // Linking reads no source, so its size and time are those the first copy read.
        linked.SourceSize = first.SourceSize;
        linked.SourceModified = first.SourceModified;
        return CopyResultOf(linked);
    }
    TCopyResult copied = copy();
    // The link's error is noted only when the fallback copy succeeded.
    if (copied.Copied)
        copied.NotKept.Note(TMetadataPart::HardLinks, linked.Error);
    return copied;
}
