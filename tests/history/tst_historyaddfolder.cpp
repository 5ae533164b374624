// Adding the files of a backup folder to a history: which files become entries, in which form,
// and that a second run over the same folder adds nothing.

#include "core/Records.h"
#include "history/HistoryAddFolder.h"
#include "history/HistoryStore.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <cstring>
#include <unistd.h>

namespace
{

// The test program runs itself as the user nobody with this argument, so that a file the kernel
// keeps it from reading can lie in the folder.
const char kAddAsChild[] = "--add-folder";

// The fixed day becomes the backup date of new entries, so the expected records do not depend on
// when the test runs.
const QDate kToday(2013, 9, 23);
const QDateTime kModified(QDate(2013, 9, 20), QTime(10, 11, 12));

// New entries write the file date in the default locale's short form, such as 9/20/13 10:11:12 AM.
// The expected records hold only with this locale set, both in the test and in its child process.
void useAmericanDates()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Adds the folder's files to the history file and saves it.
int addFolder(const QString &historyFile, const QString &folder, QStringList &unrecordable,
              bool skipHidden = true)
{
    // The files on this list are left out of the history even if they are not hidden.
    TStrList globalExcludes;
    globalExcludes.Add("thumbs.db");
    HistoryStore history;
    // The history file need not exist yet: the store then starts empty and SaveList() creates the
    // file.
    history.LoadList(historyFile);
    const int added = AddBackupedFolder(
        history, folder, globalExcludes, skipHidden, kToday, [] { return true; }, unrecordable);
    history.SaveList();
    return added;
}

} // namespace

class TestHistoryAddFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useAmericanDates(); }

    // Eight files lie in the folder and three become entries: kept.txt, midnight.txt and
    // sub/deep.txt. The others stand for one reason each to leave a file out: hidden, excluded,
    // already recorded as a copy, already an entry itself, or not recordable.
    void theFolderFilesBecomeEntriesOnce()
    {
        TestFolder root;
        const QString backup = root.makeFolder("backup");
        root.write("backup/kept.txt", "12345", kModified);
        root.write("backup/sub/deep.txt", "1", kModified);
        // A time of exactly midnight is written as the date alone, 9/20/13, without 12:00:00 AM.
        root.write("backup/midnight.txt", "22", QDateTime(QDate(2013, 9, 20), QTime(0, 0)));
        root.write("backup/.hidden.txt", "hidden", kModified);
        root.write("backup/thumbs.db", "excluded", kModified);
        root.write("backup/copy.txt", "copy of an entry", kModified);
        root.write("backup/known.txt", "an entry itself", kModified);
        root.write("backup/a|b.txt", "no record can hold this name", kModified);
        // The first record has known.txt itself as its key. The second is keyed by a file
        // elsewhere, but its target folder plus its file name gives backup/copy.txt, which marks
        // that file as its copy.
        const QStringList before = {
            backup + "known.txt|2013-09-01|/elsewhere/|15|2013-09-01 08:00:00|",
            root.file("source/copy.txt") + "|2013-09-01|" + backup + "|16|2013-09-01 08:00:00|",
        };
        const QString historyFile = root.write("Hist-0001.txt", utf16File(before));

        QStringList unrecordable;
        QCOMPARE(addFolder(historyFile, root.file("backup"), unrecordable), 3);
        const QByteArray afterFirst = readBytes(historyFile);
        // New entries are sorted in among the old ones by path and end without a closing
        // separator, while the old records keep theirs byte for byte. The target of an entry is
        // the folder its file lies in, so deep.txt gets backup/sub/.
        QCOMPARE(
            afterFirst,
            utf16File({backup + "kept.txt|2013-09-23|" + backup + "|5|9/20/13 10:11:12 AM",
                       before[0], backup + "midnight.txt|2013-09-23|" + backup + "|2|9/20/13",
                       backup + "sub/deep.txt|2013-09-23|" + backup + "sub/|1|9/20/13 10:11:12 AM",
                       before[1]}));
        // A name containing the field separator is handed back to the caller instead of being
        // dropped silently.
        QCOMPARE(unrecordable, QStringList{backup + "a|b.txt"});

        // The entries of the first run now count as known, so the second run adds none and leaves
        // the same bytes.
        QCOMPARE(addFolder(historyFile, backup, unrecordable), 0);
        QCOMPARE(readBytes(historyFile), afterFirst);
    }

    void hiddenFilesFollowTheProfileOption_data()
    {
        QTest::addColumn<bool>("skipHidden");
        QTest::addColumn<int>("added");
        // Only plain.txt is left. The other two count as hidden: .bashrc by its own name, app.conf
        // by the name of its folder.
        QTest::newRow("hidden files skipped") << true << 1;
        QTest::newRow("hidden files found") << false << 3;
    }
    void hiddenFilesFollowTheProfileOption()
    {
        QFETCH(bool, skipHidden);
        QFETCH(int, added);
        TestFolder root;
        const QString backup = root.makeFolder("backup");
        root.write("backup/plain.txt", "p", kModified);
        root.write("backup/.bashrc", "b", kModified);
        root.write("backup/.config/app.conf", "c", kModified);
        // This name stays out even when hidden files are wanted, which is why four files give at
        // most three entries.
        root.write("backup/.plain.txt.fernhold-part", "never an entry", kModified);
        // An empty file is a valid history without records.
        const QString historyFile = root.write("Hist-0001.txt", QByteArray());

        QStringList unrecordable;
        QCOMPARE(addFolder(historyFile, backup, unrecordable, skipHidden), added);
    }

    void filesThatCannotBeOpenedAreSkipped()
    {
        TestFolder root;
        // Others need read and search rights on the root folder. Without them nobody could not
        // reach the folders below it, and the child would fail for the wrong reason.
        QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner | QFile::ReadOther |
                                                       QFile::ExeOther));
        const QString backup = root.makeFolder("backup");
        root.write("backup/readable.txt", "123", kModified);
        const QString secret = root.write("backup/secret.txt", "kept from nobody", kModified);
        // Only the owner may read the file now, so opening it fails for the child.
        QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
        // The history's folder is nobody's own: one that others may write would be refused.
        const QString out = root.makeFolder("out");
        // Giving a folder to another user takes root's rights, so this test has to run as root.
        QCOMPARE(::chown(QFile::encodeName(out).constData(), 65534, 65534), 0);
        const QString historyFile = out + "Hist-0001.txt";

        // The child is this same program, and main() recognises the argument. Its count and its
        // unrecordable list are lost with the process, so the result is read from the history
        // file.
        const int exitCode = runAsNobody(QCoreApplication::applicationFilePath(),
                                         {kAddAsChild, historyFile, backup});
        // The child returns 0 whatever it added, so this only shows that it ran to its end. The
        // record compared next proves the skipping.
        QCOMPARE(exitCode, 0);
        QCOMPARE(readBytes(historyFile), utf16File({backup + "readable.txt|2013-09-23|" + backup +
                                                    "|3|9/20/13 10:11:12 AM"}));
    }
};

int main(int argc, char **argv)
{
    // The check comes before QTest sees the arguments, since it would reject the unknown option.
    // The three arguments after the program name are the option, the history file and the folder.
    if (argc == 4 && std::strcmp(argv[1], kAddAsChild) == 0) {
        useAmericanDates();
        QStringList unrecordable;
        addFolder(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), unrecordable);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestHistoryAddFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historyaddfolder.moc"
