/*
 * Checks how DataStore creates, reads and saves its Data folder: the profile list, the settings,
 * the exclusions and the files that belong to a profile. Most tests change one store and then read
 * the files or open a second store on the same folder, so that what is compared has been through
 * the disk. Where rights matter, the tests set owners, modes or the umask themselves. One of them
 * starts this program again as another user, which is why main has a second path.
 */
#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/Records.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char *kSaveChildArgument = "--add-profile-in";

// Run as an unprivileged user by the test below: adds a profile to the store in the folder and
// reports through the exit code whether the save raised the file error.
int addProfileAsChild(const QString &programFolder)
{
    DataStore store(programFolder);
    store.Open();
    try {
        store.AddProfile("New", "");
    } catch (const FileError &) {
        // A code of its own, so that the parent can tell the file error from a save that went
        // through.
        return 3;
    }
    return 0;
}

QString profileLines(const DataStore &store)
{
    return store.ProfileList.Lines().join('\n');
}

} // namespace

class DataStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void freshInstallationCreatesDataAndTheFirstProfile()
    {
        TestFolder folder;
        DataStore store(folder.path());
        store.Open();
        QVERIFY(QFileInfo(folder.file("Data")).isDir());
        QCOMPARE(store.ProfileList.Count(), 0);
        QCOMPARE(store.ProfileID, 0);
        // Opening makes the Data folder but no profile file; that comes with the first profile.
        QVERIFY(!QFile::exists(store.ProfileFileName));

        QCOMPARE(store.AddProfile("Work", ""), 0);
        // The fourth field is the identity, IDKey, which starts at 1 while rows count from 0.
        QCOMPARE(store.ProfileList[0], QString("0|Work||1|0||2|0|"));
        QCOMPARE(readBytes(folder.file("Data/Profile.txt")), utf16File({"0|Work||1|0||2|0|"}));
        // The identity is padded to four digits, so 1 becomes 0001, and a longer one such as 12345
        // is kept whole.
        QCOMPARE(store.ItemListFileName("1"), folder.file("Data/P-0001.txt"));
        QCOMPARE(store.HistFileName("12345"), folder.file("Data/Hist-12345.txt"));

        DataStore reopened(folder.path());
        reopened.Open();
        // The counter was saved along with the profile, or it would read 0 here.
        QCOMPARE(reopened.ProfileID, 1);
        QCOMPARE(profileLines(reopened), profileLines(store));
    }

    void readsSettingsWithDefaultsForMissingOrBadValues_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("profileId");
        QTest::addColumn<bool>("keepDays");
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<int>("descWidth");
        // An empty value means that no Config.ini is written, so this row shows the defaults: 0,
        // true, -1 and -1.
        QTest::newRow("no file") << QByteArray() << 0 << true << -1 << -1;
        QTest::newRow("all keys") << QByteArray("[Config]\nProfileID=12\nLogsKeepDays=0\n"
                                                "ProfileNameWidth=51\nProfileDescWidth=300\n")
                                  << 12 << false << 51 << 300;
        // 4294967297 is 2^32 + 1. Cut to 32 bits it would pass for a width of 1, so the number has
        // to be rejected as out of range.
        QTest::newRow("not integers") << QByteArray("[Config]\nProfileID=abc\nLogsKeepDays=yes\n"
                                                    "ProfileNameWidth=4294967297\n")
                                      << 0 << true << -1 << -1;
        QTest::newRow("any positive keeps days")
            << QByteArray("[Config]\nLogsKeepDays=7\n") << 0 << true << -1 << -1;
    }
    void readsSettingsWithDefaultsForMissingOrBadValues()
    {
        QFETCH(QByteArray, ini);
        TestFolder folder;
        if (!ini.isEmpty())
            folder.write("Data/Config.ini", ini);
        DataStore store(folder.path());
        store.Open();
        QTEST(store.ProfileID, "profileId");
        QTEST(store.LogsKeepDays, "keepDays");
        QTEST(store.ProfileNameWidth, "nameWidth");
        QTEST(store.ProfileDescWidth, "descWidth");
    }

    void writesAllFourSettings()
    {
        TestFolder folder;
        DataStore store(folder.path());
        store.Open();
        store.ProfileID = 4;
        store.LogsKeepDays = false;
        store.ProfileNameWidth = 180;
        store.WriteSettings();
        DataStore reread(folder.path());
        reread.ReadSettings();
        QCOMPARE(reread.ProfileID, 4);
        QCOMPARE(reread.LogsKeepDays, false);
        QCOMPARE(reread.ProfileNameWidth, 180);
        // The width that was never set must still read as -1 after the round trip.
        QCOMPARE(reread.ProfileDescWidth, -1);
    }

    // With Config.ini gone the counter reads 0, so the next identity has to come from the list.
    // The highest one is 5, held by the first row, which gives 6; going by the last row would give
    // 3.
    void newProfileNeverReusesAnIdentityAfterConfigIsLost()
    {
        TestFolder folder;
        folder.write("Data/Profile.txt", utf16File({"0|Old||5|0||2|0|", "0|Older||2|0||2|0|"}));
        DataStore store(folder.path());
        store.Open();
        QCOMPARE(store.ProfileID, 0);
        store.AddProfile("New", "");
        QCOMPARE(store.ProfileList.GetTokenStr(2, "IDKey"), QString("6"));
        QCOMPARE(store.ProfileID, 6);
    }

    void newProfileTakesANumberNoProfileHolds_data()
    {
        QTest::addColumn<QStringList>("idKeys");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected");
        QTest::newRow("above the highest") << QStringList{"1", "3"} << QByteArray() << "4";
        // The counter may be ahead of the list, as after a deletion: 9 beats the highest held
        // number 1, giving 10.
        QTest::newRow("above the counter")
            << QStringList{"1"} << QByteArray("[Config]\nProfileID=9\n") << "10";
        // 2147483647 is the largest 32-bit signed number and has no successor, so the lowest
        // number that no profile holds is taken, here 2.
        QTest::newRow("highest is the largest number")
            << QStringList{"1", "2147483647"} << QByteArray() << "2";
        QTest::newRow("counter is the largest number")
            << QStringList{"1", "2"} << QByteArray("[Config]\nProfileID=2147483647\n") << "3";
        // The numbers 1 and 2 are held and 3 is not, whatever the order of the rows.
        QTest::newRow("a gap below the largest number")
            << QStringList{"2147483647", "2", "1", "4"} << QByteArray() << "3";
        // 99999999999 does not fit the range and does not count as a held number, so numbering
        // starts at 1.
        QTest::newRow("beyond the number range")
            << QStringList{"99999999999"} << QByteArray() << "1";
    }
    void newProfileTakesANumberNoProfileHolds()
    {
        QFETCH(QStringList, idKeys);
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        TestFolder folder;
        QStringList records;
        for (const QString &id : idKeys)
            records.append("0|P" + id + "||" + id + "|0||2|0|");
        folder.write("Data/Profile.txt", utf16File(records));
        if (!ini.isEmpty())
            folder.write("Data/Config.ini", ini);
        DataStore store(folder.path());
        store.Open();

        const int row = store.AddProfile("New", "");

        QCOMPARE(store.ProfileList.GetTokenStr(row, "IDKey"), expected);
        DataStore reopened(folder.path());
        reopened.Open();
        QCOMPARE(reopened.ProfileList.GetTokenStr(row, "IDKey"), expected);
        // The counter follows the number just given, even downwards: in the row where it stood at
        // 2147483647 it ends at 3.
        QCOMPARE(QString::number(reopened.ProfileID), expected);
    }

    void profileUpdatesAreSavedAtOnce()
    {
        TestFolder folder;
        DataStore store(folder.path());
        store.Open();
        store.AddProfile("Work", "");
        store.AddProfile("Photos", "");
        // Records are single lines, so a line break inside a description is stored as $!.
        store.SetProfileDesc(1, EncodeLineBreaks("a\r\nb"));
        store.SetProfileDirCount(1, 3);
        // Statistics are addressed by identity, here "2" in row 1, whereas the two calls above
        // take the row. The value that is not set becomes an empty field between 70 and 1000.
        store.SetProfileStatistics("2", {QDate(2013, 9, 23), 5, 70, std::nullopt, 1000});
        // No profile has the identity 99, and the call must leave the record of row 1 as it was.
        store.SetProfileStatistics("99", {QDate(2014, 1, 1), 1, 1, 1, 1});
        const QString expected = "0|Photos|a$!b|2|3|2013-09-23|2|0||5|70||1000";
        QCOMPARE(store.ProfileList[1], expected);
        DataStore reopened(folder.path());
        reopened.Open();
        QCOMPARE(reopened.ProfileList[1], expected);
        // A profile is found by its name or by its identity: "1" is the identity of row 0. The
        // result is the row, or -1 when nothing matches.
        QCOMPARE(reopened.FindProfile("Photos"), 1);
        QCOMPARE(reopened.FindProfile("1"), 0);
        QCOMPARE(reopened.FindProfile("Nothing"), -1);
    }

    void deletingAProfileMovesItsFilesToTheTrash()
    {
        TestFolder folder;
        TestFolder home;
        // The user's trash lies below XDG_DATA_HOME, so this keeps the deleted files out of the
        // real one.
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        DataStore store(folder.path());
        store.Open();
        store.AddProfile("Work", "");
        // The files are named after identity 1, although the profile is deleted by its row 0.
        folder.write("Data/P-0001.txt", utf16File({"/a/||2013-09-01 10:00:00|1|/a|"}));
        folder.write("Data/Hist-0001.txt", utf16File({}));

        store.DeleteProfile(0);
        QCOMPARE(store.ProfileList.Count(), 0);
        QVERIFY(!QFile::exists(folder.file("Data/P-0001.txt")));
        QVERIFY(!QFile::exists(folder.file("Data/Hist-0001.txt")));
        QVERIFY(QFile::exists(home.file("Trash/files/P-0001.txt")));
        QVERIFY(QFile::exists(home.file("Trash/files/Hist-0001.txt")));
        // An empty list is still saved as a file, which then holds just the UTF-16 byte order
        // mark.
        QCOMPARE(readBytes(folder.file("Data/Profile.txt")), QByteArray("\xFF\xFE", 2));
        qunsetenv("XDG_DATA_HOME");
    }

    void defaultGlobalExclusionsStayInMemory()
    {
        TestFolder folder;
        DataStore store(folder.path());
        store.Open();
        QCOMPARE(store.GlobalExcludeList.Count(), 7);
        QCOMPARE(store.GlobalExcludeList[5], QString("*\\$RECYCLE.BIN\\*"));
        QVERIFY(!QFile::exists(store.ExclusionsFileName));
        folder.write("Data/Exclusions.txt", utf16File({"*.tmp", "", "cache"}));
        DataStore edited(folder.path());
        edited.Open();
        // An existing file replaces the seven defaults instead of adding to them, and its empty
        // line is kept as an entry.
        QCOMPARE(edited.GlobalExcludeList.Lines(), QStringList({"*.tmp", "", "cache"}));
    }

    void newDataFilesAreNeverWritableByOthers_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("folderMode"); // of Data and the folders made above it
        QTest::addColumn<int>("fileMode");   // of the data files
        // Even a umask that forbids nothing must not leave write permission for the group or
        // others.
        QTest::newRow("umask 000") << 000 << 0755 << 0644;
        QTest::newRow("umask 002 (user private groups)") << 002 << 0755 << 0644;
        QTest::newRow("umask 022") << 022 << 0755 << 0644;
        // A stricter umask still counts: 0777 without 077 is 0700 for folders, and 0666 without it
        // is 0600 for files.
        QTest::newRow("private umask 077") << 077 << 0700 << 0600;
    }

    void newDataFilesAreNeverWritableByOthers()
    {
        QFETCH(int, umask);
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        TestFolder folder;
        // The umask applies to the whole process, so the guard on the next line puts the previous
        // one back on every way out.
        const mode_t previous = ::umask(mode_t(umask));
        const auto restore = qScopeGuard([previous] { ::umask(previous); });
        // Neither part of this path exists yet, so the store has to make the folders above Data
        // too.
        DataStore store(folder.file("made/here"));
        store.Open();
        store.AddProfile("Work", "");

        const auto modeOf = [&](const char *relative) {
            // Zeroed first, so a path that cannot be examined yields mode 0 and fails the
            // comparison.
            struct stat st {
            };
            ::stat(QFile::encodeName(folder.file(relative)).constData(), &st);
            return int(st.st_mode & 07777);
        };
        for (const char *made : {"made", "made/here", "made/here/Data"})
            QCOMPARE(modeOf(made), folderMode);
        for (const char *file : {"made/here/Data/Profile.txt", "made/here/Data/Config.ini"})
            QCOMPARE(modeOf(file), fileMode);
    }

    void failedSaveKeepsThePreviousProfileFile()
    {
        // The kernel lets root write anywhere, so the save runs as an unprivileged user in a
        // Data folder it may read but not write.
        TestFolder folder;
        DataStore store(folder.path());
        store.Open();
        store.AddProfile("Work", "");
        const QByteArray before = readBytes(store.ProfileFileName);
        const QString child = folder.file("child");
        // The program is copied into the test folder, which is opened to others below, so that the
        // unprivileged user can reach and start it.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), child));
        // Qt keeps one hex digit each for owner, user, group and others: 0x7755 is mode 0755, and
        // 0x5555 on the next line is 0555, which nobody may write to.
        QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7755));
        QFile::setPermissions(folder.file("Data"), QFileDevice::Permissions(0x5555));

        QCOMPARE(runAsNobody(child, {kSaveChildArgument, folder.path()}), 3);
        QCOMPARE(readBytes(store.ProfileFileName), before);
        // Hidden files are listed as well, so a partly written file left by the failed save would
        // show up.
        QCOMPARE(QDir(folder.file("Data")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Config.ini", "Profile.txt"}));
        QFile::setPermissions(folder.file("Data"), QFileDevice::Permissions(0x7755));
    }

    void dataFolderLiesBesideTheProgramOnlyWhereThatIsTheUsersOwn_data()
    {
        QTest::addColumn<QString>("owner"); // of the program folder: "me" or "nobody"
        QTest::addColumn<int>("mode");      // of the program folder
        QTest::addColumn<bool>("dataExists");
        QTest::addColumn<bool>("installed"); // share/metainfo/<id>.metainfo.xml beside bin/
        QTest::addColumn<bool>("beside");    // else the user's data folder

        QTest::newRow("writable build tree") << "me" << 0755 << false << false << true;
        QTest::newRow("read-only program folder of another user")
            << "nobody" << 0755 << false << false << false;
        // The kernel would let root write here regardless, so a mere attempt or access check is
        // not enough: the mode itself has to count.
        QTest::newRow("root with a read-only program folder")
            << "me" << 0555 << false << false << false;
        // A Data folder that is already there keeps its place, even where the program folder is
        // neither owned nor writable.
        QTest::newRow("existing portable Data") << "nobody" << 0555 << true << false << true;
        QTest::newRow("installed into the user's own prefix")
            << "me" << 0755 << false << true << false;
        // The metainfo file outranks an existing Data folder, so an installed program uses the
        // user's data folder in either case.
        QTest::newRow("installed, with a Data an older version made there")
            << "me" << 0755 << true << true << false;
    }

    void dataFolderLiesBesideTheProgramOnlyWhereThatIsTheUsersOwn()
    {
        QFETCH(QString, owner);
        QFETCH(int, mode);
        QFETCH(bool, dataExists);
        QFETCH(bool, installed);
        QFETCH(bool, beside);

        TestFolder root;
        const QString bin = root.makeFolder("prefix/bin");
        if (dataExists)
            root.makeFolder("prefix/bin/Data");
        if (installed)
            root.write("prefix/share/metainfo/io.github.fernhold.Fernhold.metainfo.xml", "<x/>");
        const QByteArray binName = QFile::encodeName(bin);
        QCOMPARE(::chmod(binName.constData(), mode_t(mode)), 0);
        if (owner == "nobody")
            QCOMPARE(::chown(binName.constData(), 65534, 65534), 0);
        // This only names the folder; it must not exist, as the last check shows that resolving
        // did not make it.
        const QString userData = root.folder("xdg");
        qputenv("XDG_DATA_HOME", QFile::encodeName(userData));
        // Runs on every way out, so later tests see neither the changed variable nor a program
        // folder without write permission.
        const auto restore = qScopeGuard([&] {
            qunsetenv("XDG_DATA_HOME");
            ::chmod(binName.constData(), 0755);
        });
        const QStringList before = folderEntries(bin);

        const QString resolved = DataStore::ResolveProgramFolder(bin);

        QCOMPARE(resolved, beside ? bin : userData + "fernhold/");
        // Finding the place makes nothing, there or anywhere else.
        QCOMPARE(folderEntries(bin), before);
        QVERIFY(!QFileInfo::exists(userData));
    }
};

// Replaces the usual QTEST main because the program also serves as the child of the failed save
// test. That call passes the marker and a folder, so argc is 3, and the profile is added without
// running any tests. Every other call runs the tests with the arguments untouched.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], kSaveChildArgument) == 0) {
        QCoreApplication app(argc, argv);
        return addProfileAsChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    DataStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datastore.moc"
