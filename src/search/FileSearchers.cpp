/*
 * Searches a folder or a whole tree for entries that pass a name mask, the attribute masks and the
 * exclusions, and hands them to a callback or a string list. readFolder turns one folder into a
 * snapshot and may run on a read-ahead thread; offerEntries delivers the snapshot on the thread of
 * the search, where errors are collected too. walk joins the two and keeps the list of folders
 * still to visit. The settings are read by the reader threads without a lock, so they have to be
 * set before a search and left alone until it returns.
 */
#include "FileSearchers.h"

#include "core/StrList.h"
#include "core/Tokens.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/OwnFiles.h"
#include "core/platform/SystemError.h"

#include <QScopeGuard>

namespace
{

// Measured on two cores, warm caches, 50,000 files: a count takes 0.23 s with no reader, 0.16 s
// with one or two, and 0.20 s with four, which only queue up behind the walk's own thread.
constexpr int kReadAheadThreads = 2;
// Upper limit of the pending folders looked at for reading ahead after each folder walked.
constexpr size_t kReadAheadFolders = 8;

bool passesAttributeFilter(int attr, int mask)
{
    // Fails when the entry has a hidden, system or directory bit that the mask lacks; other
    // attribute bits are not looked at.
    return (attr & (faHidden | faSysFile | faDirectory) & ~mask) == 0;
}

QString withTrailingSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString lineText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        // The last line gets its line end too; an empty list gives an empty text.
        text += QStringLiteral("\r\n");
    }
    return text;
}

void setFolderNotification(TSearchRec &rec, QChar dot, bool second)
{
    // walk uses one record for all its calls, so what the last delivered entry left in it is
    // overwritten or reset here.
    rec.Name.resize(0);
    rec.Name.append(dot);
    if (second)
        rec.Name.append(dot);
    rec.Attr = faDirectory;
    rec.Size = 0;
    rec.TimeMs = 0;
    rec.Shared.reset();
    rec.Counterpart.reset();
}

} // namespace

// The match mask of a listing. "*" and "*.*" take every name; a mask with wildcards matches as
// the find call did, ignoring letter case; a plain name must match exactly, as file names on
// this system do, so that a single-file item never picks up a sibling that differs in case. A
// literal mask is a plain name whatever it holds.
class TFileSearchers::TNameMask
{
public:
    TNameMask(const QString &match, bool literal)
        : m_text(match), m_all(!literal && (match == u"*" || match == u"*.*")),
          m_wildcards(!literal && hasWildcards(match))
    {
    }
    // Also used by startSearch, where the answer decides whether the search goes into subfolders.
    static bool hasWildcards(const QString &match)
    {
        return match.contains(u'*') || match.contains(u'?');
    }
    bool Matches(QStringView name) const
    {
        // "*.*" has to be caught here: matched as a wildcard it would demand a dot and miss a name
        // like "README".
        if (m_all)
            return true;
        return m_wildcards ? WildcardMatch(m_text, name) : name == m_text;
    }

private:
    QString m_text;
    bool m_all;
    bool m_wildcards;
};

void TFileSearchers::Reset(bool JustNormal, bool SkipHidden)
{
    FUserStop = false;
    FForceSearchSubDir = false;
    FMatchLiteral = false;
    FFileAttr = faAnyFile;
    FDirAttr = faDirectory | faHidden | faSysFile;
    // SkipHidden counts only together with JustNormal; without JustNormal nothing is excluded by
    // attribute, whatever SkipHidden says.
    FFileAttrExcluded = JustNormal ? faSysFile | (SkipHidden ? faHidden : 0) : 0;
    FDirAttrExcluded = FFileAttrExcluded;
    FExclusions.Clear();
    FFilesExcluded.clear();
    FAvoidedFolders.clear();
    FCounterpartOf = {};
}

void TFileSearchers::SetFilesExcluded(const QString &text)
{
    FFilesExcluded = TrimBlanks(text).toString();
    // Replaces all exclusions, those of AppendExcludedList included, so this call has to come
    // before that one.
    FExclusions.ParseItemText(FFilesExcluded);
}

void TFileSearchers::AppendExcludedList(const TStrList &Excluded)
{
    FExclusions.AppendList(Excluded);
}

bool TFileSearchers::IsExcluded(QStringView Path, QStringView Name) const
{
    return FExclusions.IsExcluded(Path, Name);
}

// Common start of both Search forms. It clears a stop request and the errors of the search before,
// so a stop set earlier than this has no effect.
void TFileSearchers::startSearch(const QString &Match, const TFileSearchersMethod &OnFound)
{
    FUserStop = false;
    FErrors.clear();
    FOnFileFound = OnFound;
    FMatch = Match.isEmpty() ? QStringLiteral("*.*") : Match;
    FIsWildcards = !FMatchLiteral && TNameMask::hasWildcards(FMatch);
}

void TFileSearchers::Search(const QString &Dir, const QString &Match,
                            const TFileSearchersMethod &OnFound)
{
    // In this form walk calls FOnFileFound without testing it, so an empty callback must not get
    // that far.
    if (!OnFound)
        return;
    startSearch(Match, OnFound);
    // The callback may hold references that die with the caller's frame.
    const auto forget = qScopeGuard([this] { FOnFileFound = nullptr; });
    TSearchRec rec;
    walk(withTrailingSeparator(Dir), TNameMask(FMatch, FMatchLiteral), rec);
}

// Collects full paths in AList. The callback is optional here and acts as a filter: an entry is
// added when it returns true. Folder notifications are not sent.
void TFileSearchers::Search(const QString &Dir, const QString &Match, QStringList &AList,
                            const TFileSearchersMethod &OnFound)
{
    startSearch(Match, OnFound);
    FList = &AList;
    // walk tells the two forms apart by FList; a pointer left behind would turn the next callback
    // search into a list search, writing to a list that may be gone.
    const auto forget = qScopeGuard([this] {
        FOnFileFound = nullptr;
        FList = nullptr;
    });
    TSearchRec rec;
    walk(withTrailingSeparator(Dir), TNameMask(FMatch, FMatchLiteral), rec);
}

QString TFileSearchers::SearchFiles(const QString &Dir, const QString &Match,
                                    const TFileSearchersMethod &OnFound)
{
    QStringList paths;
    Search(Dir, Match, paths, OnFound);
    return lineText(paths);
}

QString TFileSearchers::FindFiles(const QString &Path, const QString &Match,
                                  const TFileSearchersMethod &OnFound)
{
    QStringList names;
    FindFiles(Path, Match, names, OnFound);
    return lineText(names);
}

// Looks at one folder only and appends bare names, not paths. The callback is passed on directly,
// so FOnFileFound and FList stay untouched, and it receives Path as the caller wrote it, without
// an added "/".
void TFileSearchers::FindFiles(const QString &Path, const QString &Match, QStringList &AList,
                               const TFileSearchersMethod &OnFound)
{
    FUserStop = false;
    FErrors.clear();
    const TNameMask mask(Match.isEmpty() ? QStringLiteral("*.*") : Match, FMatchLiteral);
    const QString folder = withTrailingSeparator(Path);
    // readFolder expects a flag to poll; nothing sets this one, so the folder is read to its end.
    const std::atomic<bool> neverCancelled{false};
    TSearchRec rec;
    offerEntries(folder, readFolder(folder, mask, false, neverCancelled), rec, nullptr,
                 [&](const TSearchRec &found) {
                     if (!OnFound || OnFound(*this, Path, found))
                         AList.append(found.Name);
                 });
}

// In the callback form each folder is announced by "." before its entries and, when the search
// descends, by ".." after them. The ".." comes before the subfolders are walked, so it closes the
// folder's own entries, not its tree.
void TFileSearchers::walk(const QString &top, const TNameMask &mask, TSearchRec &rec)
{
    // Compared as exact text with the trailing "/", here and for subfolders, so the avoided
    // folders must be stored in that form.
    if (FAvoidedFolders.contains(top))
        return;
    const bool notify = FList == nullptr;
    // A plain name is looked for in the top folder alone unless the descent is forced.
    const bool descend = FForceSearchSubDir || FIsWildcards;
    TFolderReadAhead readAhead(
        [&](const QString &folder, const std::atomic<bool> &cancelled) {
            return readFolder(folder, mask, descend, cancelled);
        },
        descend ? kReadAheadThreads : 0);
    // The folders still to walk, the next one last: depth first, each folder's subfolders in
    // file-system order.
    struct TPending {
        QString Folder;
        // A folder can stay among the next ones for several rounds; the flag keeps it from being
        // requested again.
        bool Requested = false;
    };
    std::vector<TPending> pending{{top}};
    while (!pending.empty()) {
        const QString folder = std::move(pending.back().Folder);
        pending.pop_back();
        if (notify) {
            setFolderNotification(rec, u'.', false);
            FOnFileFound(*this, folder, rec);
            if (FUserStop)
                return;
        }
        QStringList subfolders;
        const bool finished =
            offerEntries(folder, readAhead.Take(folder), rec, descend ? &subfolders : nullptr,
                         [&](const TSearchRec &found) {
                             // The callback's result is ignored in this form; only FUserStop,
                             // tested in offerEntries after each delivery, ends the walk.
                             if (notify)
                                 FOnFileFound(*this, folder, found);
                             else if (accepts(folder, found))
                                 FList->append(folder + found.Name);
                         });
        if (!finished)
            return;
        if (!descend)
            continue;
        if (notify) {
            setFolderNotification(rec, u'.', true);
            FOnFileFound(*this, folder, rec);
            if (FUserStop)
                return;
        }
        // Pushed in reverse because the walk takes from the end: with subfolders a and b, b is
        // pushed first and a is walked next, followed by what lies below a, and then b.
        for (auto subfolder = subfolders.crbegin(); subfolder != subfolders.crend(); ++subfolder) {
            QString path = folder + *subfolder + u'/';
            if (!FAvoidedFolders.contains(path))
                pending.push_back({std::move(path)});
        }
        // The folders the walk comes to next are read meanwhile.
        const auto nextOnes = std::min(pending.size(), kReadAheadFolders);
        // With 20 folders pending this covers positions 12 to 19, the 8 that would be taken next.
        for (auto next = pending.end() - qsizetype(nextOnes); next != pending.end(); ++next) {
            if (!next->Requested) {
                readAhead.Request(next->Folder);
                next->Requested = true;
            }
        }
    }
}

// Reads one folder without delivering anything. It is const and leaves errors in the snapshot,
// since it may run beside the walk. When cancelled it returns what it has so far.
TFolderSnapshot TFileSearchers::readFolder(const QString &folder, const TNameMask &mask,
                                           bool withSubfolders,
                                           const std::atomic<bool> &cancelled) const
{
    // Subtracting works as clearing bits only while each excluded bit is set in FDirAttr, which
    // holds for the values Reset gives.
    const int dirMask = FDirAttr - FDirAttrExcluded;
    const bool fileMaskTakesHidden = ((FFileAttr - FFileAttrExcluded) & faHidden) != 0;
    TFolderSnapshot snapshot;
    TDirectoryListing listing(folder);
    QString name;
    while (listing.Next() && !cancelled.load(std::memory_order_relaxed)) {
        const bool hidden = listing.HasHiddenName();
        // A folder is never a system entry, so the subfolder pass needs no details.
        const bool subfolder =
            withSubfolders && listing.IsRealFolder() &&
            passesAttributeFilter(faDirectory | (hidden ? faHidden : 0), dirMask);
        // A hidden folder can fail the file mask and still pass the folder mask; it is then kept
        // for the descent but not offered.
        const bool hiddenSkipped = hidden && !fileMaskTakesHidden;
        if (hiddenSkipped && !subfolder)
            continue;
        listing.DecodeName(name);
        // Every name of our own starts with ".", so only hidden names need the test.
        if (hidden && IsOwnFileName(name))
            continue;
        TFolderEntry entry;
        entry.Subfolder = subfolder;
        // Independent of Subfolder: with the mask "*.txt" a folder "src" is not offered, yet the
        // walk still goes into it.
        entry.Offered = !hiddenSkipped && mask.Matches(name) && !IsExcluded(folder, name);
        // Details are read only for entries that will be offered; a failure is kept with the entry
        // for offerEntries to judge.
        if (entry.Offered)
            listing.ReadDetails(entry.Details, &entry.DetailsError);
        if (entry.Subfolder || entry.Offered) {
            entry.Name = name;
            snapshot.Entries.push_back(std::move(entry));
        }
    }
    snapshot.Error = listing.Error();
    if (FCounterpartOf && !cancelled.load(std::memory_order_relaxed))
        readCounterparts(FCounterpartOf(folder), snapshot, cancelled);
    return snapshot;
}

void TFileSearchers::readCounterparts(const TFolderBelow &counterpart, TFolderSnapshot &snapshot,
                                      const std::atomic<bool> &cancelled)
{
    const TFolderLookup lookup(counterpart);
    // A folder that is not there holds none of the names. Any other failure leaves the names
    // unread, for the caller to look up as it would without this.
    const bool missing = IsMissingError(lookup.Error());
    if (lookup.Error() != 0 && !missing)
        return;
    for (TFolderEntry &entry : snapshot.Entries) {
        if (cancelled.load(std::memory_order_relaxed))
            return;
        // Folders and entries whose details failed keep their Counterpart unset, meaning not
        // looked up. A default TPathState is different: it records that the counterpart's folder
        // is missing.
        if (entry.Offered && entry.DetailsError == 0 && (entry.Details.Attr & faDirectory) == 0)
            entry.Counterpart = missing ? TPathState{} : lookup.StateOf(entry.Name);
    }
}

// Delivers a snapshot in its order and gathers the subfolders on the way. Returns false only when
// FUserStop was set during a delivery; the entries after that one are then dropped.
template <typename Deliver>
bool TFileSearchers::offerEntries(const QString &folder, const TFolderSnapshot &snapshot,
                                  TSearchRec &rec, QStringList *subfolders, Deliver &&deliver)
{
    const int fileMask = FFileAttr - FFileAttrExcluded;
    for (const TFolderEntry &entry : snapshot.Entries) {
        // Comes before the Offered test, so that folders failing the mask are walked as well.
        if (subfolders && entry.Subfolder)
            subfolders->append(entry.Name);
        if (!entry.Offered)
            continue;
        if (entry.DetailsError != 0) {
            // One that vanished since the listing is simply gone; any other was not read.
            if (!IsMissingError(entry.DetailsError))
                FErrors.push_back({folder + entry.Name, entry.DetailsError});
            continue;
        }
        // readFolder judged hidden entries by name alone; the attributes just read allow the full
        // test, system and directory bits included.
        if (!passesAttributeFilter(entry.Details.Attr, fileMask))
            continue;
        rec.Name = entry.Name;
        rec.Attr = entry.Details.Attr;
        rec.Size = entry.Details.Size;
        rec.TimeMs = entry.Details.TimeMs;
        rec.Shared = entry.Details.Shared;
        rec.Counterpart = entry.Counterpart;
        // The record is filled anew for the next entry, so a callback that needs it later has to
        // copy it.
        deliver(std::as_const(rec));
        if (FUserStop)
            return false;
    }
    // A listing that broke off still had its entries delivered above; the error is added after
    // them under the folder's own path.
    if (snapshot.Error != 0)
        FErrors.push_back({folder, snapshot.Error});
    return true;
}

bool TFileSearchers::accepts(const QString &path, const TSearchRec &rec)
{
    // Without a callback everything found is accepted.
    return !FOnFileFound || FOnFileFound(*this, path, rec);
}

TFileSearchers &SharedFileSearchers()
{
    // Created at the first call and the same object for every caller, so settings left by one use
    // are still there for the next until Reset is called.
    static TFileSearchers searchers;
    return searchers;
}
