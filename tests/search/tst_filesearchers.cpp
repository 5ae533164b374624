/*
 * Checks wildcard matching, the exclusion lists and the recursive folder walk, mostly against
 * small trees built on disk. Most walk tests build a tree with makeTree, turn the searcher's
 * callbacks into text lines and compare these with a written list, or with one that expectedWalk
 * works out on its own. Lines are sorted before comparing where the file system decides the order.
 * The program also serves as its own child process: the test of unreadable folders starts it again
 * as an unprivileged user, and main then runs walkIntoFile instead of the tests.
 */
#include "core/StrList.h"
#include "core/platform/SystemError.h"
#include "search/FileSearchers.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Patterns without a separator are held against the name, those with backslashes against the
// folder and name together. The dollar signs are plain characters.
const QStringList defaultGlobalExclusions{"desktop.ini",   "thumbs.db", "pagefile.sys",
                                          "swapfile.sys",  "temp*.$$$", "*\\$RECYCLE.BIN\\*",
                                          "*\\RECYCLER\\*"};

TStrList strList(const QStringList &lines)
{
    TStrList list;
    for (const QString &line : lines)
        list.Add(line);
    return list;
}

// Entries ending with "/" become folders, the others files holding "x".
void makeTree(TestFolder &dir, const QString &root, const QStringList &entries)
{
    // Made first so that the root exists even for an empty list. The root has to end with "/",
    // since the entries are joined to it as they are.
    dir.makeFolder(root);
    for (const QString &entry : entries) {
        if (entry.endsWith('/'))
            dir.makeFolder(root + entry);
        else
            dir.write(root + entry, "x");
    }
}

// Records a walk as lines relative to its root: ". /sub/" and ".. /sub/" for the folder
// notifications, "/sub/a.txt" for an entry, "/sub/deeper/" for an entry with the directory bit.
// Stops the search once the line `stopAt` has been recorded.
QStringList recordWalk(TFileSearchers &searcher, const QString &root, const QString &match,
                       const QString &stopAt = {})
{
    QStringList events;
    searcher.Search(root, match,
                    [&](TFileSearchers &s, const QString &path, const TSearchRec &rec) {
                        // Keeps the root's own trailing separator as the leading one: with root
                        // "/t/root/" of 8 characters, "/t/root/sub/" becomes "/sub/". A root
                        // without that separator would cut the lines wrongly.
                        const QString folder = path.mid(root.size() - 1);
                        if (rec.Name == "." || rec.Name == "..")
                            events << rec.Name + ' ' + folder;
                        else
                            events << folder + rec.Name + (rec.Attr & faDirectory ? "/" : "");
                        // The line is recorded before the search is stopped, so the stopping line
                        // is the last one in the result. An empty stopAt never stops, as no
                        // recorded line is empty.
                        if (events.last() == stopAt)
                            s.StopSearch();
                        return true;
                    });
    // Entries of one folder come in the file system's order; compare them as sets.
    for (qsizetype begin = 0; begin < events.size();) {
        // Entry lines start with "/" and notifications with ".", so a run of entries ends at the
        // next notification. For ". /", "/b", "/a", ".. /" the first round sorts nothing, the
        // second sorts the two entries, and the notifications keep their places. The order of the
        // folders themselves thus stays under test.
        qsizetype end = begin;
        while (end < events.size() && !events[end].startsWith('.'))
            ++end;
        std::sort(events.begin() + begin, events.begin() + end);
        begin = end + 1;
    }
    return events;
}

// The walk of `folder` (relative `relative`) as recordWalk records it, worked out one folder at a
// time: subfolders in the order the file system lists them.
void expectedWalk(const QString &folder, const QString &relative, QStringList &events)
{
    events << ". " + relative;
    QStringList entries;
    QStringList subfolders;
    // Lists this one folder without sorting, hidden entries included. The subfolders are kept in
    // that order, while the entries are sorted below to match what recordWalk does.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        entries << relative + entry.fileName() + (entry.isDir() ? "/" : "");
        if (entry.isDir())
            subfolders << entry.fileName();
    }
    entries.sort();
    events << entries;
    events << ".. " + relative;
    // Going down waits until the folder's closing line is written, because the walk finishes a
    // folder's entries before it enters a subfolder. The paths passed on keep their trailing "/",
    // which the joins above rely on.
    for (const QString &subfolder : subfolders)
        expectedWalk(folder + subfolder + '/', relative + subfolder + '/', events);
}

// Run by the test program itself as the unprivileged user: walks `root` after Reset(true) and
// writes the recorded lines to `output`.
int walkIntoFile(const QString &root, const QString &output)
{
    TFileSearchers searcher;
    QStringList events = recordWalk(searcher, root, "*.*");
    // Added after recordWalk has sorted its lines. These lines start with neither "." nor "/", so
    // that sort would otherwise mix them with the entries of a folder.
    for (const TSearchError &error : searcher.Errors())
        events << "not read " + error.Path.mid(root.size() - 1) + " (" + ErrorText(error.Error) +
                      ')';
    QFile file(output);
    // The parent process compares the exit code with 0, so an output file that can't be opened
    // fails the test there.
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(events.join('\n').toUtf8());
    return 0;
}

} // namespace

// Qt Test runs each test once for every row of the _data slot named after it. The class holds no
// state: tests make their own folders and searchers, except that resetDropsExclusionsAndStop
// borrows the shared searcher.
class TestFileSearchers : public QObject
{
    Q_OBJECT

private slots:
    void wildcardMatchWalksPatternAndText_data();
    void wildcardMatchWalksPatternAndText();
    void exclusionsFilterNamesAndPaths_data();
    void exclusionsFilterNamesAndPaths();
    void walkNotifiesFoldersAndDeliversEntries_data();
    void walkNotifiesFoldersAndDeliversEntries();
    void attributesFollowEntryKinds_data();
    void attributesFollowEntryKinds();
    void recordCarriesSizeAndTimeOfFileOrLinkTarget();
    void listVariantsCollectAcceptedEntries();
    void unreadableFolderYieldsNothingButIsReported_data();
    void unreadableFolderYieldsNothingButIsReported();
    void resetDropsExclusionsAndStop();
    void avoidedFoldersAreNeverEntered_data();
    void avoidedFoldersAreNeverEntered();
    void manyFoldersAreWalkedDepthFirstInFileSystemOrder_data();
    void manyFoldersAreWalkedDepthFirstInFileSystemOrder();
    void counterpartsAreReadAlongTheWalk();
};

void TestFileSearchers::wildcardMatchWalksPatternAndText_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");

    // A matcher that tried every split would accept this, with the star taking "x" and the
    // question mark the first "a". The expected false fixes that a retry does not go back that
    // far, so a fully backtracking WildcardMatch would change results.
    QTest::newRow("retry resumes behind the earlier literal") << "*?ab"
                                                              << "xaab" << false;
    // The first "a" is followed by another "a" and not by "b", so the match has to be tried again
    // one character on.
    QTest::newRow("star retries at the next literal") << "*ab"
                                                      << "aab" << true;
    QTest::newRow("star takes the rest") << "temp*"
                                         << "temp" << true;
    QTest::newRow("star spans separators") << "*/x/*"
                                           << "/a/b/x/c" << true;
    // The "a" is found in the middle, but the "b" behind it is left over. The row after this one
    // is the counterpart: in "baa" the first "a" leaves a rest too, and the retry finds the last
    // one.
    QTest::newRow("text must be consumed") << "*a"
                                           << "bab" << false;
    QTest::newRow("last literal found on retry") << "*a"
                                                 << "baa" << true;
    QTest::newRow("question mark takes one character") << "a?c"
                                                       << "abc" << true;
    QTest::newRow("question mark needs a character") << "ab?"
                                                     << "ab" << false;
    QTest::newRow("ASCII letters ignore case") << "*.TxT"
                                               << "Notes.tXt" << true;
    // The pattern starts with the small letter and the text with the capital one. The small letter
    // at the end of the text is no help, as the pattern is tied to the start.
    QTest::newRow("other letters keep case") << "\u00e9*"
                                             << "\u00c9t\u00e9" << false;
    QTest::newRow("empty pattern matches empty text only") << ""
                                                           << "a" << false;
    QTest::newRow("two stars") << "a*b*c"
                               << "axxbyyc" << true;
    QTest::newRow("trailing dot pattern") << "*."
                                          << "name." << true;
    QTest::newRow("trailing dot pattern, no dot") << "*."
                                                  << "name.txt" << false;
}

void TestFileSearchers::wildcardMatchWalksPatternAndText()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(WildcardMatch(pattern, text), matches);
}

void TestFileSearchers::exclusionsFilterNamesAndPaths_data()
{
    QTest::addColumn<QString>("itemText");
    QTest::addColumn<QStringList>("globalList");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("excluded");

    // Holds three kinds of entry: an extension, a path pattern with separators and a plain name.
    // The spaces around ";" belong to no entry, and the backslashes have to match the "/" of the
    // folders below.
    const QString mixed = " *.tmp; *\\.svn\\* ; test.exe ";
    QTest::newRow("extension entry") << mixed << QStringList() << "/p/"
                                     << "a.tmp" << true;
    // An extension entry compares letter by letter, unlike the name pattern "test.exe" further
    // down, which excludes "Test.EXE". Turning extension entries into ordinary patterns would lose
    // this difference.
    QTest::newRow("extension entry keeps letter case") << mixed << QStringList() << "/p/"
                                                       << "A.TMP" << false;
    QTest::newRow("extension is the last one") << mixed << QStringList() << "/p/"
                                               << "a.tmp.txt" << false;
    QTest::newRow("path pattern below a folder") << mixed << QStringList() << "/p/.svn/deep/"
                                                 << "entries" << true;
    // The pattern wants a separator on both sides of ".svn", and "/p/x.svn" has neither.
    QTest::newRow("path pattern needs the folder") << mixed << QStringList() << "/p/"
                                                   << "x.svn" << false;
    QTest::newRow("name pattern ignores case") << mixed << QStringList() << "/p/"
                                               << "Test.EXE" << true;
    // Spaces separate entries as long as the text has no ";". Once there is one, only ";"
    // separates, which is how the next rows keep "My File.txt" whole, while the same name alone
    // falls apart into "My" and "File.txt".
    QTest::newRow("spaces separate without ';'") << "*.tmp *.bak" << QStringList() << "/p/"
                                                 << "a.bak" << true;
    QTest::newRow("';' keeps a name with a space whole")
        << "My File.txt; *.tmp" << QStringList() << "/p/"
        << "My File.txt" << true;
    QTest::newRow("';' keeps the words together") << "My File.txt; *.tmp" << QStringList() << "/p/"
                                                  << "File.txt" << false;
    QTest::newRow("a name with a space alone splits") << "My File.txt" << QStringList() << "/p/"
                                                      << "File.txt" << true;
    // The entry is cut down to its last extension, ".gz", so it excludes more than its text says:
    // x.gz goes too, without any ".tar".
    QTest::newRow("double extension entry excludes its last part")
        << "*.tar.gz" << QStringList() << "/p/"
        << "x.gz" << true;
    QTest::newRow("dot entry") << ".bak" << QStringList() << "/p/"
                               << "x.bak" << true;
    // This counts as an extension entry, so its question mark is compared as a character and "tmp"
    // differs from "t?p". A star behind the dot, as in the next row, makes the entry a real
    // pattern instead.
    QTest::newRow("wildcards in an extension entry are characters")
        << "*.t?p" << QStringList() << "/p/"
        << "a.tmp" << false;
    QTest::newRow("star after the extension dot makes a pattern")
        << "*.~*" << QStringList() << "/p/"
        << "x.~doc" << true;
    QTest::newRow("star after the extension dot in the global list")
        << "" << QStringList{"*.~*"} << "/p/"
        << "x.~doc" << true;
    // Read as "temp*", so a name without any dot is excluded as well. Taken literally, "temp*.*"
    // would ask for a dot in the name.
    QTest::newRow("star dot star becomes star") << "temp*.*" << QStringList() << "/p/"
                                                << "temp" << true;
    QTest::newRow("star dot star, any extension") << "temp*.*" << QStringList() << "/p/"
                                                  << "tempfile.txt" << true;
    QTest::newRow("star dot star, prefix counts") << "temp*.*" << QStringList() << "/p/"
                                                  << "atemp.txt" << false;
    QTest::newRow("star dot is a name pattern") << "*." << QStringList() << "/p/"
                                                << "name." << true;
    QTest::newRow("star dot needs a trailing dot") << "*." << QStringList() << "/p/"
                                                   << "name" << false;
    // A lone star does not exclude everything. It throws away the item's entries read before it,
    // here "*.tmp", and the entries behind it are not read, so "*.bak" has no effect in the next
    // row. The global list still applies after it.
    QTest::newRow("item catch-all drops the item's entries")
        << "*.tmp;*;*.bak" << QStringList{"*.log"} << "/p/"
        << "a.tmp" << false;
    QTest::newRow("item catch-all ends the reading")
        << "*.tmp;*;*.bak" << QStringList{"*.log"} << "/p/"
        << "a.bak" << false;
    QTest::newRow("global entries apply after an item catch-all")
        << "*.tmp;*;*.bak" << QStringList{"*.log", "*.old"} << "/p/"
        << "a.old" << true;
    // The name would be hit by both item entries, "*.tmp" and "x*". A catch-all in the global list
    // reaches further than one in the item's text: it drops the item's entries too.
    QTest::newRow("global catch-all drops the item's entries")
        << "*.tmp; x*" << QStringList{"*.log", "*.*", "*.bak"} << "/p/"
        << "xa.tmp" << false;
    // Two stars count as a catch-all just like "*.*" above.
    QTest::newRow("global catch-all drops earlier global entries")
        << "" << QStringList{"*.log", "**", "*.bak"} << "/p/"
        << "a.log" << false;
    QTest::newRow("global catch-all ends the reading")
        << "" << QStringList{"*.log", "**", "*.bak"} << "/p/"
        << "a.bak" << false;
    // The outer spaces are dropped and the inner one is kept. The same text given as an item's
    // list would split at that space.
    QTest::newRow("a global line is one entry") << "" << QStringList{" My File.txt "} << "/p/"
                                                << "My File.txt" << true;
    QTest::newRow("default recycle bin pattern")
        << "" << defaultGlobalExclusions << "/mnt/d/$Recycle.Bin/S-1/"
        << "f.doc" << true;
    // The path ends in the folder's name with no separator behind it, so the pattern can't match.
    // What lies inside the folder is excluded, the entry for the folder is not.
    QTest::newRow("default recycle bin pattern, folder entry itself")
        << "" << defaultGlobalExclusions << "/mnt/d/"
        << "$RECYCLE.BIN" << false;
    QTest::newRow("default name ignores case") << "" << defaultGlobalExclusions << "/p/"
                                               << "Thumbs.DB" << true;
    QTest::newRow("default temp pattern") << "" << defaultGlobalExclusions << "/p/"
                                          << "TEMP01.$$$" << true;
    QTest::newRow("slash separates path patterns too")
        << "*/build/*" << QStringList() << "/p/build/"
        << "a.o" << true;
    // The separator between folder and name is supplied when the caller leaves it out; otherwise
    // the text would read "/p/builda.o" and not match.
    QTest::newRow("folder without trailing separator") << "*/build/*" << QStringList() << "/p/build"
                                                       << "a.o" << true;
    QTest::newRow("empty text excludes nothing") << "   " << QStringList() << "/p/"
                                                 << "a" << false;
}

void TestFileSearchers::exclusionsFilterNamesAndPaths()
{
    QFETCH(QString, itemText);
    QFETCH(QStringList, globalList);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, excluded);

    TFileSearchers searcher;
    // The item's text is set first and the global lines are added to it. The rows where a global
    // catch-all drops the item's entries need this order.
    searcher.SetFilesExcluded(itemText);
    searcher.AppendExcludedList(strList(globalList));
    QCOMPARE(searcher.IsExcluded(folder, name), excluded);
}

void TestFileSearchers::walkNotifiesFoldersAndDeliversEntries_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("match");
    QTest::addColumn<bool>("forceSubDirs");
    QTest::addColumn<QString>("itemText");
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QStringList>("events");

    const QStringList chain{"a.txt", "sub/", "sub/b.txt", "sub/deeper/", "sub/deeper/c.txt"};
    // A folder's own lines are complete, closing notification included, before its subfolder
    // starts. The rows that stop early take the first lines of this list, so a change in it moves
    // their cut points as well.
    const QStringList walked{". /",
                             "/a.txt",
                             "/sub/",
                             ".. /",
                             ". /sub/",
                             "/sub/b.txt",
                             "/sub/deeper/",
                             ".. /sub/",
                             ". /sub/deeper/",
                             "/sub/deeper/c.txt",
                             ".. /sub/deeper/"};
    QTest::newRow("pre-order with notifications") << chain << "*.*" << false << ""
                                                  << "" << walked;
    QTest::newRow("empty match searches everything") << chain << "" << false << ""
                                                     << "" << walked;
    QTest::newRow("stop at a folder's start") << chain << "*.*" << false << ""
                                              << ". /" << QStringList{". /"};
    // The fourth line is the root's closing notification, so the whole root is listed but "sub" is
    // never entered.
    QTest::newRow("stop before the subfolders") << chain << "*.*" << false << ""
                                                << ".. /" << walked.mid(0, 4);
    // The tenth line is the entry c.txt. No closing line for its folder follows, so a callback
    // can't count on ".." once the search was stopped.
    QTest::newRow("stop after an entry") << chain << "*.*" << false << ""
                                         << "/sub/deeper/c.txt" << walked.mid(0, 10);
    QTest::newRow("names in the locale's encoding")
        << QStringList{"a.txt", "gr\u00fc\u00dfe.txt", "z.txt"} << "*.*" << false << ""
        << "" << QStringList{". /", "/a.txt", "/gr\u00fc\u00dfe.txt", "/z.txt", ".. /"};
    // The folder "sub" does not fit the mask and is not delivered, yet the walk goes into it. The
    // mask ignores letter case: "*.LOG" finds a.log.
    QTest::newRow("mask filters entries, not the walk")
        << QStringList{"a.txt", "a.log", "sub/", "sub/b.log"} << "*.LOG" << false << ""
        << "" << QStringList{". /", "/a.log", ".. /", ". /sub/", "/sub/b.log", ".. /sub/"};
    // Without a wildcard the walk stays in the top folder, and no closing notification is sent.
    // Forcing the subfolders, two rows below, brings back both the descent and the closing lines.
    QTest::newRow("a plain name lists its folder only")
        << QStringList{"b.txt", "sub/", "sub/b.txt"} << "b.txt" << false << ""
        << "" << QStringList{". /", "/b.txt"};
    // A name without wildcards is compared with its letter case, unlike a mask. The row needs a
    // file system that keeps the two names apart.
    QTest::newRow("a plain name matches exactly")
        << QStringList{"b.txt", "B.TXT"} << "B.TXT" << false << ""
        << "" << QStringList{". /", "/B.TXT"};
    QTest::newRow("forced subfolders with a plain name")
        << QStringList{"b.txt", "sub/", "sub/b.txt"} << "b.txt" << true << ""
        << "" << QStringList{". /", "/b.txt", ".. /", ". /sub/", "/sub/b.txt", ".. /sub/"};
    // The entry "/cache/" is delivered because its path has no separator behind the name. Inside
    // it, x.txt and inner are both held back, but the notifications still come for "cache" and
    // "inner".
    QTest::newRow("excluded folders are still walked")
        << QStringList{"keep.txt", "cache/", "cache/x.txt", "cache/inner/", "cache/inner/y.txt"}
        << "*.*" << false << "*\\cache\\*"
        << "" << QStringList{". /",       "/cache/",    "/keep.txt",       ".. /",
                             ". /cache/", ".. /cache/", ". /cache/inner/", ".. /cache/inner/"};
}

void TestFileSearchers::walkNotifiesFoldersAndDeliversEntries()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, match);
    QFETCH(bool, forceSubDirs);
    QFETCH(QString, itemText);
    QFETCH(QString, stopAt);
    QFETCH(QStringList, events);

    TestFolder dir;
    makeTree(dir, "root/", tree);
    TFileSearchers searcher;
    searcher.SetForceSearchSubDir(forceSubDirs);
    searcher.SetFilesExcluded(itemText);
    QCOMPARE(recordWalk(searcher, dir.folder("root"), match, stopAt), events);
}

void TestFileSearchers::attributesFollowEntryKinds_data()
{
    QTest::addColumn<bool>("justNormal");
    QTest::addColumn<bool>("skipHidden");
    QTest::addColumn<QStringList>("entries");

    // "path attributes size"; links to folders are reported (directory and folder-link bits),
    // never descended. The program's own files are never reported.
    const QStringList normal{"/dirlink 1040 0",    "/filelink 32 5", "/plain.txt 32 5",
                             "/readonly.txt 33 5", "/sub 16 0",      "/sub/inner.txt 32 1"};
    // A plain file has 32, the hidden one 34; a plain folder has 16, the hidden one 18. The file
    // x.txt has 32 although its folder is hidden, since its own name has no leading dot. With
    // hidden entries skipped it is missing too, because the walk does not enter that folder.
    QStringList hidden = normal;
    hidden << "/.hidden.txt 34 1"
           << "/.hiddendir 18 0"
           << "/.hiddendir/x.txt 32 1";
    hidden.sort();
    // A link to a missing target and a pipe show up when the search is not limited to files and
    // folders, both with size 0.
    QStringList all = hidden;
    all << "/broken 4 0"
        << "/fifo 4 0";
    all.sort();
    QTest::newRow("files and folders, hidden ones included") << true << false << hidden;
    QTest::newRow("files and folders, hidden ones skipped") << true << true << normal;
    QTest::newRow("every entry") << false << false << all;
}

void TestFileSearchers::attributesFollowEntryKinds()
{
    QFETCH(bool, justNormal);
    QFETCH(bool, skipHidden);
    QFETCH(QStringList, entries);

    TestFolder dir;
    const QString root = dir.makeFolder("root");
    dir.write("root/plain.txt", "12345");
    // The content is written before the write permission goes. Without that permission the file is
    // reported with 33 where plain.txt has 32.
    QFile::setPermissions(dir.write("root/readonly.txt", "12345"),
                          QFile::ReadOwner | QFile::ReadGroup);
    dir.write("root/.hidden.txt", "x");
    dir.write("root/sub/inner.txt", "x");
    dir.write("root/.hiddendir/x.txt", "x");
    QVERIFY(::mkfifo(QFile::encodeName(root + "fifo").constData(), 0644) == 0);
    QVERIFY(QFile::link(root + "missing", root + "broken"));
    QVERIFY(QFile::link(root + "plain.txt", root + "filelink"));
    // Points back to the root that holds it, so a walk that followed folder links would go round
    // in circles here.
    QVERIFY(QFile::link(root, root + "dirlink"));
    // These four must be missing from all three expected lists. They cover a file in the root,
    // partial files in a normal and in a hidden subfolder, and a folder that has to be left out
    // together with its content.
    dir.write("root/.fernhold-target", "");
    dir.write("root/sub/.inner.txt.fernhold-part", "half");
    dir.write("root/.hiddendir/.abcdefgh.fernhold-part", "half");
    dir.write("root/.fernhold-versions/2026-01-02_03-04-05/plain.txt", "old");

    TFileSearchers searcher;
    searcher.Reset(justNormal, skipHidden);
    QStringList found;
    searcher.Search(root, "*.*", [&](TFileSearchers &, const QString &path, const TSearchRec &rec) {
        if (rec.Name != "." && rec.Name != "..")
            found << QStringLiteral("%1 %2 %3")
                         .arg(path.mid(root.size() - 1) + rec.Name)
                         .arg(rec.Attr)
                         .arg(rec.Size);
        return true;
    });
    found.sort();
    QCOMPARE(found, entries);
}

void TestFileSearchers::recordCarriesSizeAndTimeOfFileOrLinkTarget()
{
    TestFolder dir;
    // The odd milliseconds show up if the time is cut to whole seconds on the way.
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC);
    const QString target = dir.write("root/data.bin", QByteArray(70000, 'x'), when);
    // The link must report the 70000 bytes and the time of data.bin. Its own time would be that of
    // the test run.
    QVERIFY(QFile::link(target, dir.file("root/link.bin")));

    TFileSearchers searcher;
    QStringList found;
    searcher.Search(
        dir.folder("root"), "*.bin", [&](TFileSearchers &, const QString &, const TSearchRec &rec) {
            if (rec.Name != "." && rec.Name != "..")
                found << QStringLiteral("%1 %2 %3").arg(rec.Name).arg(rec.Size).arg(rec.TimeMs);
            return true;
        });
    found.sort();
    const QString stamp = QString::number(when.toMSecsSinceEpoch());
    QCOMPARE(found, QStringList({"data.bin 70000 " + stamp, "link.bin 70000 " + stamp}));
}

void TestFileSearchers::listVariantsCollectAcceptedEntries()
{
    TestFolder dir;
    makeTree(dir, "root/", {"a.txt", "a.log", "sub/", "sub/b.txt"});
    const QString root = dir.folder("root");
    const QString rootWithoutSeparator = dir.file("root");
    TFileSearchers searcher;
    QStringList callbackPaths;
    // Returning false keeps an entry out of the list but does not end the search: a.log is refused
    // and sub/b.txt is still found. The paths are collected to check which folder text the
    // callback receives.
    const TFileSearchersMethod rejectLogs = [&](TFileSearchers &, const QString &path,
                                                const TSearchRec &rec) {
        callbackPaths << path;
        return !rec.Name.endsWith(".log");
    };

    QStringList paths;
    searcher.Search(rootWithoutSeparator, "*.*", paths, rejectLogs);
    paths.sort();
    QCOMPARE(paths, QStringList({root + "a.txt", root + "sub", root + "sub/b.txt"}));
    callbackPaths.removeDuplicates();
    // Search was given the root without a trailing separator and still passes it on with one.
    // FindFiles, at the end of this test, hands the folder to the callback just as it was given.
    QCOMPARE(callbackPaths, QStringList({root, root + "sub/"}));

    QStringList lines = searcher.SearchFiles(root, "*.txt").split("\r\n");
    // Each line ends with "\r\n", the last one included, so the split leaves an empty piece at the
    // end. It is checked and taken off before sorting.
    QCOMPARE(lines.takeLast(), QString());
    lines.sort();
    QCOMPARE(lines, QStringList({root + "a.txt", root + "sub/b.txt"}));

    // Gives bare names from this one folder: "sub" is listed, but b.txt inside it is not.
    lines = searcher.FindFiles(root, "*.*").split("\r\n");
    QCOMPARE(lines.takeLast(), QString());
    lines.sort();
    QCOMPARE(lines, QStringList({"a.log", "a.txt", "sub"}));

    QStringList names;
    callbackPaths.clear();
    searcher.FindFiles(rootWithoutSeparator, "a.*", names, rejectLogs);
    QCOMPARE(names, QStringList{"a.txt"});
    callbackPaths.removeDuplicates();
    QCOMPARE(callbackPaths, QStringList{rootWithoutSeparator});
}

void TestFileSearchers::unreadableFolderYieldsNothingButIsReported_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("notRead");
    // With no permission the folder can't be opened, so the error names the folder. In the row
    // below its names can be read but the entries can't be examined without the search permission,
    // so the error names the file.
    QTest::newRow("no permission at all") << 0 << "not read /locked/ (Permission denied)";
    QTest::newRow("names readable, entries not")
        << int(S_IRUSR | S_IRGRP | S_IROTH) << "not read /locked/secret.txt (Permission denied)";
}

void TestFileSearchers::unreadableFolderYieldsNothingButIsReported()
{
    QFETCH(int, mode);
    QFETCH(QString, notRead);

    // The kernel lets root read anything, so the walk runs as the unprivileged user.
    TestFolder dir;
    // The child runs as another user and has to pass through this folder to reach the tree.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    makeTree(dir, "root/", {"ok.txt", "locked/", "locked/secret.txt"});
    const QString output = dir.makeFolder("out") + "events.txt";
    // The child creates the output file itself, so it needs write permission here.
    QVERIFY(::chmod(QFile::encodeName(dir.folder("out")).constData(), 0777) == 0);
    // Comes last, because secret.txt has to be in place before the folder is closed.
    QVERIFY(::chmod(QFile::encodeName(dir.folder("root/locked")).constData(), mode) == 0);

    // Starts this same program with three arguments, which main recognises by "--walk". The 0 says
    // that the walk ran and its lines were written.
    QCOMPARE(runAsNobody(QCoreApplication::applicationFilePath(),
                         {"--walk", dir.folder("root"), output}),
             0);
    // The locked folder still gets its opening and closing lines in both rows, so a callback that
    // pairs them stays in step. The difference is in the last line, the reported error.
    QCOMPARE(
        QString::fromUtf8(readBytes(output)).split('\n'),
        QStringList({". /", "/locked/", "/ok.txt", ".. /", ". /locked/", ".. /locked/", notRead}));
}

void TestFileSearchers::resetDropsExclusionsAndStop()
{
    TestFolder dir;
    makeTree(dir, "root/", {"a.tmp", ".hidden"});
    TFileSearchers &searcher = SharedFileSearchers();
    // The shared searcher may carry settings from earlier use, so the test starts by putting it in
    // a known state.
    searcher.Reset(false);
    searcher.SetFilesExcluded("*.tmp");
    searcher.AppendExcludedList(strList({"*.log"}));
    searcher.StopSearch();
    searcher.Reset(true, true);
    QCOMPARE(searcher.FilesExcluded(), QString());
    QVERIFY(!searcher.UserStop());
    // Finding a.tmp shows that the "*.tmp" exclusion is gone and that the earlier stop no longer
    // holds. The missing .hidden shows that the second argument of Reset took effect.
    QCOMPARE(searcher.FindFiles(dir.folder("root"), "*"), QString("a.tmp\r\n"));
}

void TestFileSearchers::avoidedFoldersAreNeverEntered_data()
{
    QTest::addColumn<QString>("avoided"); // below the walked folder
    QTest::addColumn<QStringList>("found");

    // The avoided folder is still delivered as an entry of its parent; what is missing is its
    // content, c.txt.
    QTest::newRow("a folder below")
        << "bak/" << QStringList{"/a.txt", "/bak", "/sub", "/sub/b.txt"};
    QTest::newRow("a folder further down")
        << "sub/" << QStringList{"/a.txt", "/bak", "/bak/c.txt", "/sub"};
    // An empty text leaves the root itself as the avoided folder, so not even its direct entries
    // are found.
    QTest::newRow("the walked folder itself") << "" << QStringList{};
}

void TestFileSearchers::avoidedFoldersAreNeverEntered()
{
    QFETCH(QString, avoided);
    QFETCH(QStringList, found);

    TestFolder dir;
    makeTree(dir, "root/", {"a.txt", "sub/", "sub/b.txt", "bak/", "bak/c.txt"});
    const QString root = dir.folder("root");
    TFileSearchers searcher;
    // Given as a full path with the trailing separator, in the same form as the root.
    searcher.SetAvoidedFolders({root + avoided});
    QStringList paths;
    searcher.Search(root, "*.*", paths);
    for (QString &path : paths)
        path = path.sliced(root.size() - 1);
    paths.sort();
    QCOMPARE(paths, found);
}

void TestFileSearchers::manyFoldersAreWalkedDepthFirstInFileSystemOrder_data()
{
    QTest::addColumn<QString>("stopAt");
    QTest::newRow("whole walk") << QString();
    // With the folders after it still being read ahead.
    QTest::newRow("stopped halfway") << ". /b/a/c/";
}

void TestFileSearchers::manyFoldersAreWalkedDepthFirstInFileSystemOrder()
{
    QFETCH(QString, stopAt);
    // Four levels of three folders, two files in each: more folders than are ever read ahead.
    TestFolder dir;
    QStringList folders{"root/"};
    QStringList level{"root/"};
    // Each round adds three folders to every folder of the level before, which gives 1 + 3 + 9 +
    // 27 = 40 folders.
    for (int depth = 0; depth < 3; ++depth) {
        QStringList deeper;
        for (const QString &folder : level)
            for (const char *name : {"a/", "b/", "c/"})
                deeper << folder + name;
        folders += deeper;
        level = deeper;
    }
    for (const QString &folder : folders) {
        dir.write(folder + "one.txt", "1");
        dir.write(folder + "two.txt", "22");
    }
    QStringList expected;
    expectedWalk(dir.folder("root"), "/", expected);
    // Guards against an expected list that came out too short to prove anything. With 40 folders
    // it has 80 notifications, 80 files and 39 folder entries, 199 lines in all.
    QVERIFY(expected.size() > 100);
    // Keeps the stopping line itself, as recordWalk does. If that line were missing, indexOf would
    // give -1 and the expected list would be empty, so the comparison would fail.
    if (!stopAt.isEmpty())
        expected = expected.mid(0, expected.indexOf(stopAt) + 1);

    TFileSearchers searcher;
    QCOMPARE(recordWalk(searcher, dir.folder("root"), "*.*", stopAt), expected);
}

void TestFileSearchers::counterpartsAreReadAlongTheWalk()
{
    TestFolder dir;
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9, 250), Qt::UTC);
    makeTree(dir, "root/",
             {"same.txt", "folder.txt", "none.txt", "sub/", "sub/deep.txt", "gone/", "gone/x.txt",
              "blocked/", "blocked/y.txt", "loop/", "loop/z.txt"});
    dir.write("mirror/same.txt", "12345", when);
    // A folder under the name of a file in the root, so that the kind of the counterpart is
    // checked and not just that something is there.
    dir.makeFolder("mirror/folder.txt");
    dir.write("mirror/sub/deep.txt", "1", when);
    // A file where a folder should be, and a folder that can never be opened.
    dir.write("mirror/blocked", "x");
    // A link to itself can't be resolved, so opening it fails in a different way from a missing
    // folder. That leaves the state of loop/z.txt unknown, whereas "gone" and "blocked" surely
    // hold no such file.
    QVERIFY(QFile::link(dir.file("mirror/loop"), dir.file("mirror/loop")));
    const QString root = dir.folder("root");
    const QString mirror = dir.folder("mirror");

    const auto walk = [&](TFileSearchers &searcher) {
        QStringList found;
        searcher.Search(root, "*", [&](TFileSearchers &, const QString &path, const TSearchRec &rec) {
            if (rec.Name == "." || rec.Name == "..")
                return true;
            QString line = path.mid(root.size()) + rec.Name + ' ';
            // A null Counterpart means that nothing is known, which is not the same as a
            // counterpart known to be absent. Code that treats both alike would take an unreadable
            // folder for an empty one.
            if (!rec.Counterpart)
                line += "unread";
            else if (rec.Counterpart->Kind == TPathState::RegularFile)
                line += QStringLiteral("file %1 %2").arg(rec.Counterpart->Size).arg(
                    rec.Counterpart->Time);
            else
                line += rec.Counterpart->Kind == TPathState::Folder ? "folder" : "nothing";
            found << line;
            return true;
        });
        found.sort();
        return found;
    };

    TFileSearchers searcher;
    // Maps a walked folder to the same place below the mirror: "sub/" under the root gives "sub/"
    // there, and the root itself gives an empty relative path.
    searcher.SetCounterpartFolders(
        [&](const QString &folder) { return TFolderBelow{mirror, folder.mid(root.size())}; });
    const QString stamp = QString::number(when.toMSecsSinceEpoch());
    // The folder entries blocked, gone, loop and sub are "unread" even where the mirror has
    // something by that name; the files are the ones that get a counterpart.
    QStringList expected{"blocked/y.txt nothing", "folder.txt folder", "gone/x.txt nothing",
                         "loop/z.txt unread", "none.txt nothing", "same.txt file 5 " + stamp,
                         "sub/deep.txt file 1 " + stamp, "blocked unread", "gone unread",
                         "loop unread", "sub unread"};
    expected.sort();
    // Subfolders are read on the read-ahead threads, the top folder on the walk's own.
    QCOMPARE(walk(searcher), expected);
    // Reset also drops the counterpart function. The second walk finds the same 11 entries, now
    // all "unread".
    searcher.Reset(true);
    const QStringList afterReset = walk(searcher);
    QCOMPARE(afterReset.filter(" unread").size(), expected.size());
}

// Written out instead of using a Qt Test macro, since the child's call has to be caught before the
// tests start. Four arguments are the program, "--walk", the folder to walk and the output file;
// anything else goes to Qt Test.
int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--walk") == 0)
        return walkIntoFile(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TestFileSearchers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filesearchers.moc"
