#pragma once

// TFileSearchers walks a folder tree, filters its entries by a match mask, by attributes and by
// the exclusion language, and hands every surviving entry to a callback or collects the full
// paths in a list. The backup run, the count, the new-file check and the history window share
// one instance (SharedFileSearchers) and reset it before each use:
//   Reset(true); SetFilesExcluded(item exclusions); AppendExcludedList(global list); Search(...)

#include "ExclusionPatterns.h"
#include "FolderReadAhead.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/FileIdentity.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TStrList;

struct TSearchRec {
    QString Name;
    // faReadOnly, faHidden, faSysFile, faDirectory, faArchive (FileAttributes.h).
    int Attr = 0;
    qint64 Size = 0;
    // Last-write time, ms since the epoch; local conversion by the text helpers.
    qint64 TimeMs = 0;
    // A file with more than one name (hard links): its identity; none otherwise.
    std::optional<TFileIdentity> Shared;
    // What is at the same name in the counterpart folder, when the search reads one along
    // (SetCounterpartFolders); empty otherwise.
    std::optional<TPathState> Counterpart;
};

// What a search could not read: a folder it could not list (missing, unreadable, a path too
// long to open; the path ends with "/"), or an entry whose details it could not read.
struct TSearchError {
    QString Path;
    int Error = 0; // errno
};

class TFileSearchers;

// `Path` is the folder being listed: with a trailing "/" in the Search variants, as the caller
// passed it in the FindFiles variants. Search also calls it with the names "." (a folder is
// entered; only the name is meaningful) and ".." (the folder's own entries are done, its
// subfolders follow). The answer decides whether the list variants keep an entry.
// The folder of a second tree that matches a folder of the walk (a backup's target folder),
// below that tree's root.
using TCounterpartFolder = std::function<TFolderBelow(const QString &folder)>;

using TFileSearchersMethod =
    std::function<bool(TFileSearchers &Searcher, const QString &Path, const TSearchRec &Rec)>;

class TFileSearchers
{
public:
    TFileSearchers() { Reset(true); }

    // Default masks; with `JustNormal` system entries (anything but files and folders) are never
    // returned, nor hidden ones (names starting with ".") when `SkipHidden` is set too. Drops
    // every exclusion and every avoided folder, clears the stop request and makes the match
    // mask a pattern again. The program's own
    // files in a backup target (OwnFiles.h) are never returned, whatever the masks say.
    void Reset(bool JustNormal, bool SkipHidden = false);
    // Every loop of a running search ends at its next check.
    void StopSearch() { FUserStop = true; }
    bool UserStop() const { return FUserStop; }

    // Search subfolders even when the match mask has no wildcard.
    void SetForceSearchSubDir(bool value) { FForceSearchSubDir = value; }
    // The match mask is one exact name, "*" and "?" included, never a pattern: a single-file
    // item named "a*b.txt" finds that file only, and no subfolders are searched.
    void SetMatchLiteral(bool value) { FMatchLiteral = value; }

    // An item's exclusion text; replaces every exclusion held so far.
    const QString &FilesExcluded() const { return FFilesExcluded; }
    void SetFilesExcluded(const QString &text);
    // Adds the global exclusion list, one entry per line, to the exclusions held.
    void AppendExcludedList(const TStrList &Excluded);
    bool IsExcluded(QStringView Path, QStringView Name) const;
    // Folders (full paths ending with "/", spelled as the walk reaches them) that the walk never
    // enters: neither they nor anything below them is reported.
    void SetAvoidedFolders(const QStringList &folders) { FAvoidedFolders = folders; }
    // With each folder it reads, the walk also reads what is at the names of the folder's files
    // in `counterpartOf(folder)` (called on the read-ahead threads too) into each file's
    // TSearchRec::Counterpart: a backup's target paths are then looked up on the threads that
    // read ahead, not one by one on the walk's own. Empty: nothing is read along.
    void SetCounterpartFolders(TCounterpartFolder counterpartOf)
    {
        FCounterpartOf = std::move(counterpartOf);
    }

    // Depth first: for each folder "." first, then its entries matching `Match` ("*.*" when
    // empty), then - when the mask has wildcards or ForceSearchSubDir is set - ".." and its
    // subfolders in file-system order. Exclusions filter entries only: excluded folders are
    // still walked. Links to folders are reported, never descended. Nothing without `OnFound`.
    void Search(const QString &Dir, const QString &Match, const TFileSearchersMethod &OnFound);
    // The same walk without the "." and ".." calls, adding the full path of every entry that
    // `OnFound` (when given) accepts to `AList`.
    void Search(const QString &Dir, const QString &Match, QStringList &AList,
                const TFileSearchersMethod &OnFound = {});
    // What the last search or listing could not read, in walk order.
    const std::vector<TSearchError> &Errors() const { return FErrors; }
    // The list variant's paths, each followed by CR LF.
    QString SearchFiles(const QString &Dir, const QString &Match,
                        const TFileSearchersMethod &OnFound = {});
    // One folder, no recursion: the accepted names, each followed by CR LF.
    QString FindFiles(const QString &Path, const QString &Match,
                      const TFileSearchersMethod &OnFound = {});
    // One folder, no recursion: adds the accepted names (names only) to `AList`.
    void FindFiles(const QString &Path, const QString &Match, QStringList &AList,
                   const TFileSearchersMethod &OnFound = {});

private:
    class TNameMask;

    void startSearch(const QString &Match, const TFileSearchersMethod &OnFound);
    void walk(const QString &top, const TNameMask &mask, TSearchRec &rec);
    // The folder's entries that are subfolders to descend into (with `withSubfolders`), or that
    // pass the mask, the hidden rule, our own names and the exclusions (with their details).
    // Reads nothing that the search changes: it runs on the read-ahead threads too.
    TFolderSnapshot readFolder(const QString &folder, const TNameMask &mask, bool withSubfolders,
                               const std::atomic<bool> &cancelled) const;
    // Fills in the Counterpart of the snapshot's files from the folder `counterpart`.
    static void readCounterparts(const TFolderBelow &counterpart, TFolderSnapshot &snapshot,
                                 const std::atomic<bool> &cancelled);
    // Hands the snapshot's entries that pass the attributes to `deliver`, reporting those whose
    // details could not be read, and collects the subfolders when `subfolders` is given. False
    // when the search was stopped.
    template <typename Deliver>
    bool offerEntries(const QString &folder, const TFolderSnapshot &snapshot, TSearchRec &rec,
                      QStringList *subfolders, Deliver &&deliver);
    bool accepts(const QString &path, const TSearchRec &rec);

    bool FUserStop = false;
    bool FForceSearchSubDir = false;
    bool FMatchLiteral = false;
    bool FIsWildcards = false;
    TFileSearchersMethod FOnFileFound;
    QString FMatch;
    int FFileAttr = faAnyFile;
    int FDirAttr = faDirectory | faHidden | faSysFile;
    int FFileAttrExcluded = 0;
    int FDirAttrExcluded = 0;
    TExclusionPatterns FExclusions;
    QString FFilesExcluded;
    QStringList *FList = nullptr;
    QStringList FAvoidedFolders;
    TCounterpartFolder FCounterpartOf;
    std::vector<TSearchError> FErrors;
};

// The one application-wide searcher, created (and reset) on first use.
TFileSearchers &SharedFileSearchers();
