#pragma once

// Which found files a backup copies. A file is taken or left by the profile's conflict option,
// comparing it with the file at its target path; with the history shortcut (the confirmation's
// check box ticked and the option fcUpdate) a matching history record answers first, so
// unchanged files cost no access to the target disk. A file left alone is recorded in the
// history as up to date; under fcSkip the history describes the copy the target keeps.

#include "TargetMapping.h"
#include "core/platform/FileTime.h"
#include "core/platform/FolderLookup.h"
#include "search/FileSearchers.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

class BackgroundHistory;
class LogBuffer;

// A source folder of the work list, shared by the files taken from it: a run may take a million
// files, and each keeps only where its name lies in the folder's names.
struct TWorkFolder {
    // Ends with "/".
    QString Path;
    // The item's target base, and the length of its source base, which Path begins with.
    QString TargetBase;
    int BasePathLen = 0;
    // The names of the folder's files in the work list, one after another.
    QString Names;
    // Where the name of a file starts -> the source that took the file's target path earlier in
    // the run: that file is then a failure, never a copy over the other's. Rare, so kept here
    // rather than in every file.
    QHash<quint32, QString> TakenBy;
    // Where the name of a file with more than one name in the source (hard links) starts -> its
    // identity, which the run's other names of it share. Rare too.
    QHash<quint32, TFileIdentity> Shared;
};

// One file to copy, in search order. The target is the item's target base plus the source path
// after the item's source base.
struct TWorkItem {
    std::shared_ptr<const TWorkFolder> Folder;
    quint32 NameStart = 0;
    quint32 NameLength = 0;
    qint64 Size = 0;
    TFileTime Time = 0;
    // The decision looked at the target path and found nothing there.
    bool TargetSeenMissing = false;

    QStringView Name() const;
    QString Source() const;
    QString Target() const;
    // The folder the target lies in, ending with "/".
    QString TargetFolder() const;
    // The source that took this file's target path earlier in the run; empty when none did.
    QString TakenBy() const;
    // The file's identity when it has more than one name in the source; none otherwise.
    std::optional<TFileIdentity> SharedIdentity() const;
    // Size and last-write time as the history records them.
    QString SizeText() const;
    QString DateText() const;
};

// The files a run copies, in search order. A run may take a million files: they are kept in
// blocks, so the list never moves them to grow, and the copy phase frees the blocks of the files
// it has recorded.
class TWorkList
{
public:
    size_t size() const { return m_size; }
    TWorkItem &operator[](size_t index)
    {
        return m_blocks[index / kBlockItems][index % kBlockItems];
    }
    const TWorkItem &operator[](size_t index) const
    {
        return m_blocks[index / kBlockItems][index % kBlockItems];
    }
    TWorkItem &back() { return (*this)[m_size - 1]; }
    void push_back(TWorkItem item);
    // Frees the files before `index`, which are never read again.
    void ReleaseBefore(size_t index);
    void clear();

private:
    static constexpr size_t kBlockItems = 4096;
    std::vector<std::vector<TWorkItem>> m_blocks;
    size_t m_size = 0;
    size_t m_freedBlocks = 0;
};

// What the decision learns about target paths: from the local file system, or from the listings
// of a remote target.
class TTargetLookup
{
public:
    virtual ~TTargetLookup() = default;
    // Something (a file, a folder) is at `target`.
    virtual bool Exists(const QString &target) = 0;
    // A regular file is at `target`: its size and last-write time.
    virtual bool RegularFileSizeAndTime(const QString &target, qint64 &size, TFileTime &time) = 0;
    // False where the target gives every copy the time it arrived (some servers): an update then
    // goes by the size alone, or it would copy every file again on every run.
    virtual bool KeepsTimes() { return true; }
    // Nothing can be in the folder `folder` (ending with "/"): it is missing, or a file is in its
    // place. Its files then need no look-up each. False where that is not known.
    virtual bool FolderMissing(const QString &folder)
    {
        Q_UNUSED(folder);
        return false;
    }
    // The backup target's folder, where the target paths are local folders that a search can
    // read along with its source folders; empty otherwise.
    virtual QString LocalRoot() const { return QString(); }
};

// The answers of the local file system below the backup target `root` (ending with "/"): each
// target folder is reached from it without following a link, and no name is followed either, so
// a link planted in the target never answers for a file elsewhere (the copy then meets the link
// and fails on it).
class TLocalTargets : public TTargetLookup
{
public:
    explicit TLocalTargets(const QString &root) : m_root(root) {}
    bool Exists(const QString &target) override;
    bool RegularFileSizeAndTime(const QString &target, qint64 &size, TFileTime &time) override;
    bool FolderMissing(const QString &folder) override;
    QString LocalRoot() const override { return m_root; }

private:
    TPathState stateOf(const QString &target);
    // The folder `folder` below the root; the last one stays open, since files come folder by
    // folder.
    const TFolderLookup &lookupOf(const QString &folder);

    QString m_root;
    QString m_folder;
    std::optional<TFolderLookup> m_lookup;
};

// Whether the file at `Source` (found as `Rec`) is to be copied to `Target` under `Option`;
// `SpaceNeeded` receives what the copy adds to the target disk (negative when an update makes
// the file smaller). A source that is its own target is never taken. `TargetSeenMissing` (when
// given) tells whether the target path was looked at and held no file.
bool NeedsCopy(const QString &Source, const QString &Target, TFileConflict Option,
               const TSearchRec &Rec, qint64 &SpaceNeeded, TTargetLookup &targets,
               bool *TargetSeenMissing = nullptr);

// True when both texts are "yyyy-mm-dd hh:nn:ss" moments less than 5 seconds apart. Any other
// text never compares as the same date.
bool SameDateText(QStringView A, QStringView B);

// The log line for a file whose path cannot be stored in a history record.
void LogNotRecorded(LogBuffer &log, const QString &path);

// The failure text of a file or link whose target path the source `takenBy` took before it.
QString TargetTakenText(const QString &takenBy);

// Run totals of the search phase.
struct TDecisionTotals {
    qint64 TotalFile = 0;    // files decided
    qint64 NewFileCount = 0; // files taken
    qint64 NewFileSize = 0;  // their sizes
    qint64 NewNeedSize = 0;  // the space they need on the target disk
};

class TNewFileDecision
{
public:
    // `targetIgnoresCase`: the target's file system takes "Case.txt" and "case.txt" for one name.
    // `keepsReplaced`: the run keeps the copies it replaces, so a replaced copy frees no space.
    // `targets`: where the target paths are looked up.
    TNewFileDecision(BackgroundHistory &history, LogBuffer &log, TFileConflict option,
                     bool checkInHist, bool targetIgnoresCase, bool keepsReplaced,
                     TTargetLookup &targets);

    // The item being searched: its source base and target base, both ending with "/". The
    // previous item's files must all be decided (DecidePending). With `trackTargets` every
    // target path the item's files take is remembered for the rest of the run, so that no
    // other source can take it too: needed where another item's target base overlaps this
    // one's, or where the target ignores letter case.
    void SetItem(const QString &basePath, const QString &targetBase, bool trackTargets);
    // Takes `target` for `source` when the item tracks its targets. Returns the source that took
    // it before in this run; empty when it was free (or is not tracked).
    QString TakeTarget(const QString &target, const QString &source);
    // The target folder of the entries of the source folder `Path` (cached: entries come folder
    // by folder).
    const QString &TargetFolderOf(const QString &Path);
    // The current item's target folder of each source folder, for its search to read the target
    // paths along (on the threads that read ahead); empty where the decision looks up no target
    // on the local disk file by file (overwriting, the history shortcut, a remote target).
    TCounterpartFolder TargetFoldersToReadAlong() const;
    // Decides the file `Rec` found in the folder `Path`: appends it to `work` and answers true
    // when it is to be copied, otherwise records it as up to date. While the history is still
    // being read the file waits, in order, and the answer is false.
    bool Decide(const QString &Path, const TSearchRec &Rec, TWorkList &work);
    // Decides the files that wait for the history, once it is read.
    void DecidePending(TWorkList &work);

    const TDecisionTotals &Totals() const { return m_totals; }
    bool TargetIgnoresCase() const { return m_targetIgnoresCase; }

private:
    struct TPendingFile {
        QString Path;
        TSearchRec Rec;
    };

    bool decide(const QString &Path, const TSearchRec &Rec, TWorkList &work);
    // The work item of the file `Rec` found in the folder `Path`.
    TWorkItem workItem(const QString &Path, const TSearchRec &Rec);
    bool unchangedInHistory(const QString &source, const QString &sizeText,
                            const QString &dateText);
    void recordUpToDate(const QString &source, const QString &sizeText, const QString &dateText);
    // Under fcSkip the copy on the target stays whatever the source is now: the history keeps
    // the record of that copy, or records the copy as it is when it has none.
    void recordKeptCopy(const QString &source, const QString &target, TTargetLookup &targets);

    BackgroundHistory &m_history;
    LogBuffer &m_log;
    TTargetLookup &m_targets;
    TFileConflict m_option;
    bool m_useHistory;
    bool m_targetIgnoresCase;
    bool m_keepsReplaced;
    bool m_trackTargets = false;
    // Target path (case-folded where the target ignores case) -> the source that took it.
    QHash<QString, QString> m_takenTargets;
    QString m_basePath;
    QString m_targetBase;
    QString m_folderPath;
    QString m_targetFolder;
    // Whether m_targetFolder is missing, once a decision asked.
    std::optional<bool> m_targetFolderMissing;
    // The folder the last file taken into the work list came from.
    std::shared_ptr<TWorkFolder> m_workFolder;
    TDecisionTotals m_totals;
    std::vector<TPendingFile> m_pending;
};
