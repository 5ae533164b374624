/*
 * Decides, file by file, whether a found source file goes into the work list of a copy run or is
 * left alone and noted in the history. Files wait in a queue until the history is ready, then pass
 * through one decision in the order they were found: target path already taken, then the history
 * record where that shortcut is on, then a look at the target. The source and target bases, the
 * cached target folder and the shared work folder belong to the current item, so SetItem comes
 * before its files and the queue must be emptied before the next item. Taken target paths and
 * totals carry on over the whole run.
 */
#include "NewFileDecision.h"

#include "core/DateText.h"
#include "core/Tokens.h"
#include "core/platform/SystemError.h"
#include "history/BackgroundHistory.h"
#include "logs/LogBuffer.h"
#include "search/FileSearchers.h"

#include <initializer_list>

namespace
{

// The parts one after another, in one allocation.
QString joined(std::initializer_list<QStringView> parts)
{
    // The length is summed first so that the appends below fit the reserved room and never
    // reallocate.
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    QString result;
    result.reserve(size);
    for (const QStringView part : parts)
        result += part;
    return result;
}

// The answer for one target path that was looked at before: read along with its source, or
// known to be empty because its folder is missing (a full backup into a new target then costs
// no look-up per file).
class TSeenTarget : public TTargetLookup
{
public:
    explicit TSeenTarget(const TPathState &state) : m_state(state) {}
    bool Exists(const QString &) override
    {
        return m_state.Kind == TPathState::RegularFile || m_state.Kind == TPathState::Other;
    }
    bool RegularFileSizeAndTime(const QString &, qint64 &size, TFileTime &time) override
    {
        if (m_state.Kind != TPathState::RegularFile)
            return false;
        size = m_state.Size;
        time = m_state.Time;
        return true;
    }

private:
    TPathState m_state;
};

// The target folder of the source folder `folder` of an item whose source base is
// `basePathLength` characters long.
QString targetFolderFor(QStringView targetBase, qsizetype basePathLength, QStringView folder)
{
    // With the source base "/src/" (5 characters) and the target base "/bak/", the folder
    // "/src/a/b/" gives "a/b/" and so "/bak/a/b/". The folder must begin with the source base,
    // since only its length is used here.
    return joined({targetBase, folder.sliced(basePathLength)});
}

} // namespace

bool TLocalTargets::Exists(const QString &target)
{
    return stateOf(target).Kind != TPathState::Nothing;
}

bool TLocalTargets::RegularFileSizeAndTime(const QString &target, qint64 &size, TFileTime &time)
{
    const TPathState state = stateOf(target);
    if (state.Kind != TPathState::RegularFile)
        return false;
    size = state.Size;
    time = state.Time;
    return true;
}

bool TLocalTargets::FolderMissing(const QString &folder)
{
    // Only an error that means "missing" answers true. After any other error the files are still
    // looked up one by one.
    return IsMissingError(lookupOf(folder).Error());
}

TPathState TLocalTargets::stateOf(const QString &target)
{
    // The slash stays with the folder: "/bak/a/x.txt" splits into "/bak/a/" and "x.txt", which is
    // the form lookupOf compares and cuts.
    const qsizetype nameStart = target.lastIndexOf(u'/') + 1;
    return lookupOf(target.first(nameStart)).StateOf(target.sliced(nameStart));
}

// The reference points into the one cached lookup, so it holds only until a call with another
// folder replaces it. FolderMissing and the following stateOf calls for the same folder share that
// lookup.
const TFolderLookup &TLocalTargets::lookupOf(const QString &folder)
{
    Q_ASSERT(folder.startsWith(m_root));
    if (!m_lookup || folder != m_folder) {
        m_folder = folder;
        m_lookup.emplace(TFolderBelow{m_root, folder.sliced(m_root.size())});
    }
    return *m_lookup;
}

QStringView TWorkItem::Name() const
{
    // The view points into the folder's shared names. While the search still adds files from this
    // folder, workItem may move that text, so don't keep the view across another decision.
    return QStringView(Folder->Names).sliced(NameStart, NameLength);
}

QString TWorkItem::Source() const
{
    return joined({Folder->Path, Name()});
}

QString TWorkItem::Target() const
{
    QString target = TargetFolder();
    target += Name();
    return target;
}

QString TWorkItem::TargetFolder() const
{
    return targetFolderFor(Folder->TargetBase, Folder->BasePathLen, Folder->Path);
}

QString TWorkItem::TakenBy() const
{
    return Folder->TakenBy.value(NameStart);
}

std::optional<TFileIdentity> TWorkItem::SharedIdentity() const
{
    // Hard links are rare, so the empty check spares nearly every file the hash look-up.
    if (Folder->Shared.isEmpty())
        return std::nullopt;
    const auto found = Folder->Shared.constFind(NameStart);
    if (found == Folder->Shared.cend())
        return std::nullopt;
    return *found;
}

QString TWorkItem::SizeText() const
{
    return QString::number(Size);
}

QString TWorkItem::DateText() const
{
    return DateTimeText(Time);
}

void TWorkList::push_back(TWorkItem item)
{
    // A full block is never appended to; a new one starts at each multiple of 4096. Index 5000
    // therefore lies in block 1 at slot 904, which is the arithmetic operator[] relies on.
    if (m_size % kBlockItems == 0) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(kBlockItems);
    }
    m_blocks.back().push_back(std::move(item));
    ++m_size;
}

void TWorkList::ReleaseBefore(size_t index)
{
    // The division rounds down, so a block goes only when all its files lie before the index: 5000
    // releases block 0 alone, and block 1 stays until 8192. The emptied blocks keep their places,
    // so later indexes still fit, and the counter stops a block from being released twice.
    for (; m_freedBlocks < index / kBlockItems; ++m_freedBlocks)
        m_blocks[m_freedBlocks] = {};
}

void TWorkList::clear()
{
    m_blocks = {};
    m_size = 0;
    // Left at its old value, this would make ReleaseBefore skip the first blocks of the next list.
    m_freedBlocks = 0;
}

bool NeedsCopy(const QString &Source, const QString &Target, TFileConflict Option,
               const TSearchRec &Rec, qint64 &SpaceNeeded, TTargetLookup &targets,
               bool *TargetSeenMissing)
{
    // Both results are set before the first return, so a file that is not taken reports no space
    // and no missing target.
    SpaceNeeded = 0;
    bool ignored = false;
    bool &missing = TargetSeenMissing ? *TargetSeenMissing : ignored;
    missing = false;
    if (Source == Target)
        return false;
    // The source's size is the one its listing has just read: asking again would cost a path
    // look-up per file and tell nothing newer.
    switch (Option) {
    case fcSkip:
        // Anything at the target path keeps the file from being copied, a folder as well as a
        // file.
        if (targets.Exists(Target))
            return false;
        missing = true;
        SpaceNeeded = Rec.Size;
        return true;
    case fcOverwrite:
        SpaceNeeded = Rec.Size;
        return true;
    case fcUpdate: {
        qint64 targetSize = 0;
        TFileTime targetTime = 0;
        // Without a regular file there is nothing to compare with, so the source is taken at its
        // full size.
        if (!targets.RegularFileSizeAndTime(Target, targetSize, targetTime)) {
            missing = true;
            SpaceNeeded = Rec.Size;
            return true;
        }
        // Any difference takes the file, even when the source is the older one. Where the target
        // does not keep times, equal sizes alone count as unchanged.
        if (Rec.Size == targetSize && (!targets.KeepsTimes() || TimesClose(Rec.TimeMs, targetTime)))
            return false;
        // Only the growth counts: 300 bytes over a copy of 500 need -200.
        SpaceNeeded = Rec.Size - targetSize;
        return true;
    }
    }
    return false;
}

bool SameDateText(QStringView A, QStringView B)
{
    const auto a = TextToFileTime(A);
    const auto b = TextToFileTime(B);
    return a && b && TimesClose(*a, *b);
}

void LogNotRecorded(LogBuffer &log, const QString &path)
{
    log.AddLog(QStringLiteral("Not recorded in history (name not supported): ") + path);
}

QString TargetTakenText(const QString &takenBy)
{
    return QStringLiteral("The target path is already taken by ") + takenBy;
}

// The history shortcut works under fcUpdate alone; with another option `checkInHist` has no
// effect. The history, log and target lookup are held by reference and must outlive this object.
TNewFileDecision::TNewFileDecision(BackgroundHistory &history, LogBuffer &log, TFileConflict option,
                                   bool checkInHist, bool targetIgnoresCase, bool keepsReplaced,
                                   TTargetLookup &targets)
    : m_history(history), m_log(log), m_targets(targets), m_option(option),
      m_useHistory(checkInHist && option == fcUpdate), m_targetIgnoresCase(targetIgnoresCase),
      m_keepsReplaced(keepsReplaced)
{
}

void TNewFileDecision::SetItem(const QString &basePath, const QString &targetBase,
                               bool trackTargets)
{
    Q_ASSERT(m_pending.empty());
    m_basePath = basePath;
    m_targetBase = targetBase;
    m_trackTargets = trackTargets;
    // The next item may search the same source folder for another target base. Without this reset
    // the cached target folder, and the work folder holding the old base, would be used for it.
    m_folderPath.clear();
    m_workFolder.reset();
}

QString TNewFileDecision::TakeTarget(const QString &target, const QString &source)
{
    if (!m_trackTargets)
        return QString();
    // Case folding makes "Case.txt" and "case.txt" one key, so the second is refused with the
    // first one's source. A repeated call for the same file would be refused too, so ask once per
    // file.
    const QString key = m_targetIgnoresCase ? target.toCaseFolded() : target;
    const auto taken = m_takenTargets.constFind(key);
    if (taken != m_takenTargets.cend())
        return taken.value();
    m_takenTargets.insert(key, source);
    return QString();
}

const QString &TNewFileDecision::TargetFolderOf(const QString &Path)
{
    if (Path != m_folderPath) {
        m_folderPath = Path;
        m_targetFolder = targetFolderFor(m_targetBase, m_basePath.size(), Path);
        // The answer belonged to the folder just left; decide asks again for the new one.
        m_targetFolderMissing.reset();
    }
    return m_targetFolder;
}

TCounterpartFolder TNewFileDecision::TargetFoldersToReadAlong() const
{
    const QString root = m_targets.LocalRoot();
    if (m_option == fcOverwrite || m_useHistory || root.isEmpty())
        return {};
    Q_ASSERT(m_targetBase.startsWith(root));
    // The bases are captured by value because the search may call this on other threads, after
    // SetItem has changed the fields. With the root "/bak/", the target base "/bak/docs/" and the
    // source base "/src/", the folder "/src/a/" becomes "docs/a/" below the root.
    return [root, targetBase = m_targetBase,
            basePathLength = m_basePath.size()](const QString &folder) {
        return TFolderBelow{
            root, targetFolderFor(targetBase, basePathLength, folder).sliced(root.size())};
    };
}

bool TNewFileDecision::unchangedInHistory(const QString &source, const QString &sizeText,
                                          const QString &dateText)
{
    // Compares with m_targetFolder, so TargetFolderOf must have run for this file's folder. A
    // record made for another target folder does not match.
    THistoryEntry entry;
    // The texts are written by the same formatting, so equal texts need no parsing.
    return m_history.FindHistory(source, entry) && entry.TargetDir == m_targetFolder &&
           entry.FileSize == sizeText &&
           (entry.FileDate == dateText || SameDateText(dateText, entry.FileDate));
}

void TNewFileDecision::recordUpToDate(const QString &source, const QString &sizeText,
                                      const QString &dateText)
{
    if (!m_history.UpdateHistory(source, m_targetFolder, sizeText, dateText))
        LogNotRecorded(m_log, source);
}

void TNewFileDecision::recordKeptCopy(const QString &source, const QString &target,
                                      TTargetLookup &targets)
{
    THistoryEntry entry;
    if (m_history.FindHistory(source, entry))
        return;
    // The copy's own size and time are recorded, not the source's. If the source has 300 bytes and
    // the kept copy 200, the record says 200 and the new-file check goes on reporting the
    // difference.
    qint64 size = 0;
    TFileTime time = 0;
    if (targets.RegularFileSizeAndTime(target, size, time))
        recordUpToDate(source, QString::number(size), DateTimeText(time));
}

bool TNewFileDecision::Decide(const QString &Path, const TSearchRec &Rec, TWorkList &work)
{
    // False here means "not decided yet", and the file is not in the totals. Files still queued
    // when the search ends need a DecidePending call.
    if (!m_history.IsReady()) {
        m_pending.push_back({Path, Rec});
        return false;
    }
    // The waiting files go first, so the work list keeps the search order.
    DecidePending(work);
    return decide(Path, Rec, work);
}

void TNewFileDecision::DecidePending(TWorkList &work)
{
    // The queue is moved out and each file goes to decide, not Decide, so nothing is queued again.
    // The caller must know that the history is ready, as it is not asked here.
    std::vector<TPendingFile> pending = std::move(m_pending);
    m_pending.clear();
    for (const TPendingFile &file : pending)
        decide(file.Path, file.Rec, work);
}

bool TNewFileDecision::decide(const QString &Path, const TSearchRec &Rec, TWorkList &work)
{
    const QString source = Path + Rec.Name;
    const QString sizeText = QString::number(Rec.Size);
    const QString dateText = DateTimeText(Rec.TimeMs);
    ++m_totals.TotalFile;
    // The history compares the target folder; the target path is made only where it is looked
    // at, since with the history most files are answered without it.
    TargetFolderOf(Path);
    // Claimed before the history is asked, so a file that is left alone holds its target path as
    // well.
    const QString takenBy =
        m_trackTargets ? TakeTarget(m_targetFolder + Rec.Name, source) : QString();
    if (!takenBy.isEmpty()) {
        // Taken into the work list so that the copy phase reports it as a failure.
        m_totals.NewFileSize += Rec.Size;
        ++m_totals.NewFileCount;
        work.push_back(workItem(Path, Rec));
        // workItem must run first: it may start a new work folder, and it sets the NameStart used
        // as the key.
        m_workFolder->TakenBy.insert(work.back().NameStart, takenBy);
        return true;
    }
    if (m_useHistory && unchangedInHistory(source, sizeText, dateText)) {
        recordUpToDate(source, sizeText, dateText);
        return false;
    }
    const QString target = m_targetFolder + Rec.Name;
    qint64 spaceNeeded = 0;
    bool targetSeenMissing = false;
    // Overwriting looks nothing up, so the folder is not looked at either; nor is it where the
    // search read the target path along.
    if (m_option != fcOverwrite && !Rec.Counterpart && !m_targetFolderMissing)
        m_targetFolderMissing = m_targets.FolderMissing(m_targetFolder);
    // A state read along with the source comes first, then the missing folder, and only then a
    // look-up of this path.
    std::optional<TSeenTarget> seen;
    if (Rec.Counterpart)
        seen.emplace(*Rec.Counterpart);
    else if (m_targetFolderMissing.value_or(false))
        seen.emplace(TPathState{});
    TTargetLookup &targets = seen ? *seen : m_targets;
    if (!NeedsCopy(source, target, m_option, Rec, spaceNeeded, targets, &targetSeenMissing)) {
        if (m_option == fcSkip)
            recordKeptCopy(source, target, targets);
        else
            recordUpToDate(source, sizeText, dateText);
        return false;
    }
    // The replaced copy stays on the disk, so 500 bytes over 300 need 500, not 200.
    if (m_keepsReplaced && !targetSeenMissing)
        spaceNeeded = Rec.Size;
    m_totals.NewNeedSize += spaceNeeded;
    m_totals.NewFileSize += Rec.Size;
    ++m_totals.NewFileCount;
    work.push_back(workItem(Path, Rec));
    work.back().TargetSeenMissing = targetSeenMissing;
    return true;
}

TWorkItem TNewFileDecision::workItem(const QString &Path, const TSearchRec &Rec)
{
    // Files from one folder in a row share one TWorkFolder; coming back to a folder later starts
    // another.
    if (!m_workFolder || m_workFolder->Path != Path) {
        // The names of the folder left are complete: no room is kept for more.
        if (m_workFolder)
            m_workFolder->Names.squeeze();
        m_workFolder = std::make_shared<TWorkFolder>(
            TWorkFolder{Path, m_targetBase, int(m_basePath.size()), QString(), {}, {}});
    }
    TWorkItem item;
    item.Folder = m_workFolder;
    // Taken before the name is appended: "a.txt" and then "b.txt" start at 0 and 5. The start also
    // serves as the file's key in TakenBy and Shared.
    item.NameStart = quint32(m_workFolder->Names.size());
    item.NameLength = quint32(Rec.Name.size());
    m_workFolder->Names += Rec.Name;
    if (Rec.Shared)
        m_workFolder->Shared.insert(item.NameStart, *Rec.Shared);
    item.Size = Rec.Size;
    item.Time = Rec.TimeMs;
    return item;
}
