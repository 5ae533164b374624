#include "FileSearchers.h"

#include "core/StrList.h"
#include "core/Tokens.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/OwnFiles.h"
#include "core/platform/SystemError.h"

#include <QScopeGuard>

namespace
{

bool passesAttributeFilter(int attr, int mask)
{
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
        text += QStringLiteral("\r\n");
    }
    return text;
}

void setFolderNotification(TSearchRec &rec, QChar dot, bool second)
{
    rec.Name.resize(0);
    rec.Name.append(dot);
    if (second)
        rec.Name.append(dot);
    rec.Attr = faDirectory;
    rec.Size = 0;
    rec.TimeMs = 0;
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
    static bool hasWildcards(const QString &match)
    {
        return match.contains(u'*') || match.contains(u'?');
    }
    bool Matches(QStringView name) const
    {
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
    FFileAttrExcluded = JustNormal ? faSysFile | (SkipHidden ? faHidden : 0) : 0;
    FDirAttrExcluded = FFileAttrExcluded;
    FExclusions.Clear();
    FFilesExcluded.clear();
    FAvoidedFolders.clear();
}

void TFileSearchers::SetFilesExcluded(const QString &text)
{
    FFilesExcluded = TrimBlanks(text).toString();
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
    if (!OnFound)
        return;
    startSearch(Match, OnFound);
    // The callback may hold references that die with the caller's frame.
    const auto forget = qScopeGuard([this] { FOnFileFound = nullptr; });
    TSearchRec rec;
    walk(withTrailingSeparator(Dir), TNameMask(FMatch, FMatchLiteral), rec);
}

void TFileSearchers::Search(const QString &Dir, const QString &Match, QStringList &AList,
                            const TFileSearchersMethod &OnFound)
{
    startSearch(Match, OnFound);
    FList = &AList;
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

void TFileSearchers::FindFiles(const QString &Path, const QString &Match, QStringList &AList,
                               const TFileSearchersMethod &OnFound)
{
    FUserStop = false;
    FErrors.clear();
    const TNameMask mask(Match.isEmpty() ? QStringLiteral("*.*") : Match, FMatchLiteral);
    TSearchRec rec;
    listFolder(withTrailingSeparator(Path), mask, rec, nullptr, [&](const TSearchRec &found) {
        if (!OnFound || OnFound(*this, Path, found))
            AList.append(found.Name);
    });
}

void TFileSearchers::walk(const QString &folder, const TNameMask &mask, TSearchRec &rec)
{
    if (FAvoidedFolders.contains(folder))
        return;
    const bool notify = FList == nullptr;
    if (notify) {
        setFolderNotification(rec, u'.', false);
        FOnFileFound(*this, folder, rec);
        if (FUserStop)
            return;
    }
    const bool descend = FForceSearchSubDir || FIsWildcards;
    QStringList subfolders;
    const bool finished = listFolder(folder, mask, rec, descend ? &subfolders : nullptr,
                                     [&](const TSearchRec &found) {
                                         if (notify)
                                             FOnFileFound(*this, folder, found);
                                         else if (accepts(folder, found))
                                             FList->append(folder + found.Name);
                                     });
    if (!finished || !descend)
        return;
    if (notify) {
        setFolderNotification(rec, u'.', true);
        FOnFileFound(*this, folder, rec);
        if (FUserStop)
            return;
    }
    for (const QString &subfolder : subfolders) {
        if (FUserStop)
            return;
        walk(folder + subfolder + u'/', mask, rec);
    }
}

template <typename Deliver>
bool TFileSearchers::listFolder(const QString &folder, const TNameMask &mask, TSearchRec &rec,
                                QStringList *subfolders, Deliver &&deliver)
{
    const int fileMask = FFileAttr - FFileAttrExcluded;
    const int dirMask = FDirAttr - FDirAttrExcluded;
    const bool fileMaskTakesHidden = (fileMask & faHidden) != 0;
    TDirectoryListing listing(folder);
    TDirEntryDetails details;
    while (listing.Next()) {
        const bool hidden = listing.HasHiddenName();
        // A folder is never a system entry, so the subfolder pass needs no details.
        const bool descendInto =
            subfolders && listing.IsRealFolder() &&
            passesAttributeFilter(faDirectory | (hidden ? faHidden : 0), dirMask);
        const bool hiddenSkipped = hidden && !fileMaskTakesHidden;
        if (hiddenSkipped && !descendInto)
            continue;
        listing.DecodeName(rec.Name);
        // Every name of our own starts with ".", so only hidden names need the test.
        if (hidden && IsOwnFileName(rec.Name))
            continue;
        if (descendInto)
            subfolders->append(rec.Name);
        if (hiddenSkipped || !mask.Matches(rec.Name) || IsExcluded(folder, rec.Name))
            continue;
        int error = 0;
        if (!listing.ReadDetails(details, &error)) {
            // One that vanished since the listing is simply gone; any other was not read.
            if (!IsMissingError(error))
                FErrors.push_back({folder + rec.Name, error});
            continue;
        }
        if (!passesAttributeFilter(details.Attr, fileMask))
            continue;
        rec.Attr = details.Attr;
        rec.Size = details.Size;
        rec.TimeMs = details.TimeMs;
        deliver(std::as_const(rec));
        if (FUserStop)
            return false;
    }
    if (listing.Error() != 0)
        FErrors.push_back({folder, listing.Error()});
    return true;
}

bool TFileSearchers::accepts(const QString &path, const TSearchRec &rec)
{
    return !FOnFileFound || FOnFileFound(*this, path, rec);
}

TFileSearchers &SharedFileSearchers()
{
    static TFileSearchers searchers;
    return searchers;
}
