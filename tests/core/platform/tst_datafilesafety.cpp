// Data files that another user could have put in place are neither read nor written; the user's
// own links keep working.

#include "core/platform/DataFile.h"
#include "core/platform/DataFileSafety.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

class TestDataFileSafety : public QObject
{
    Q_OBJECT

private slots:
    void onlyFilesNoOtherUserCouldHavePlacedAreUsed_data();
    void onlyFilesNoOtherUserCouldHavePlacedAreUsed();
};

void TestDataFileSafety::onlyFilesNoOtherUserCouldHavePlacedAreUsed_data()
{
    // `setup` runs in a folder that holds Data/Logs.txt (mode 0644 in a 0755 Data folder) and
    // mine/Logs.txt (the same in a 0755 folder); "$NOBODY" runs a command as the user nobody.
    // `danger` is what the refusal says ("@" the folder), empty when the file is used.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("danger");

    // Here only the fixed preparation of the test runs, so the folders are 0755, the files 0644,
    // and nothing is refused.
    QTest::newRow("the user's own folder and file") << ""
                                                    << "";
    // This row spells out the whole message; several later ones give only its beginning, which is
    // enough because the test compares prefixes.
    QTest::newRow("a Data folder others may write")
        << "chmod 777 Data"
        << "@Data can be written by other users (mode 0777), who could put their own files "
           "there; no data file is read or written there until it is fixed with: chmod go-w "
           "'@Data'";
    // Write permission for the group alone is already enough for a refusal.
    QTest::newRow("a Data folder its group may write")
        << "chmod 775 Data"
        << "@Data can be written by other users (mode 0775)";
    // The sticky bit stops others from removing or renaming the user's files, but they can still
    // create new ones, so the Data folder is refused all the same.
    QTest::newRow("a Data folder all may write, sticky as /tmp")
        << "chmod 1777 Data"
        << "@Data can be written by other users (mode 1777)";
    QTest::newRow("a data file others may write")
        << "chmod 666 Data/Logs.txt"
        << "@Data/Logs.txt can be written by other users (mode 0666), who could change it; it is "
           "not read or written until it is fixed with: chmod go-w '@Data/Logs.txt'";
    // The folder is back to 0755 when the check runs, so its mode no longer tells anything; only
    // the owner of the link does.
    QTest::newRow("a link another user made, left in a folder closed since")
        << "chmod 777 Data && rm Data/Logs.txt && $NOBODY ln -s ../mine/Logs.txt Data/Logs.txt "
           "&& chmod 755 Data"
        << "@Data/Logs.txt is a link that another user (65534) made; no data file is read or "
           "written through it. Remove it unless you trust it: rm '@Data/Logs.txt'";
    QTest::newRow("the user's own link to their own file")
        << "rm Data/Logs.txt && ln -s ../mine/Logs.txt Data/Logs.txt"
        << "";
    // The shell expands $(pwd) in the test folder, which gives the link an absolute target.
    QTest::newRow("the user's own absolute link to their own file")
        << "rm Data/Logs.txt && ln -s \"$(pwd)/mine/Logs.txt\" Data/Logs.txt"
        << "";
    // Data itself is in order here. The folder that the link leads to has to be checked as well,
    // and it is the one named in the message.
    QTest::newRow("the user's link into a folder others may write")
        << "chmod 777 mine && rm Data/Logs.txt && ln -s ../mine/Logs.txt Data/Logs.txt"
        << "@mine can be written by other users (mode 0777)";
    // The first link belongs to the user and the second, mine/theirs, to nobody. Checking only the
    // first link or only the final file would miss it.
    QTest::newRow("the user's link on to another user's link")
        << "chmod 777 mine && $NOBODY ln -s Logs.txt mine/theirs && chmod 755 mine && "
           "rm Data/Logs.txt && ln -s ../mine/theirs Data/Logs.txt"
        << "@mine/theirs is a link that another user (65534) made";
    // Unlike for the Data folder, a sticky folder is accepted at the end of a link when the file
    // belongs to the user, since others cannot replace that file there.
    QTest::newRow("the user's file in a sticky folder others may write")
        << "chmod 1777 mine && rm Data/Logs.txt && ln -s ../mine/Logs.txt Data/Logs.txt"
        << "";
    // The same sticky folder as in the row before, but the file in it is nobody's, and now the
    // refusal names the folder.
    QTest::newRow("a file of another user's in a sticky folder")
        << "chmod 1777 mine && rm mine/Logs.txt && $NOBODY touch mine/Logs.txt && "
           "rm Data/Logs.txt && ln -s ../mine/Logs.txt Data/Logs.txt"
        << "@mine can be written by other users (mode 1777)";
}

void TestDataFileSafety::onlyFilesNoOtherUserCouldHavePlacedAreUsed()
{
    QFETCH(QString, setup);
    QFETCH(QString, danger);
    // Switching to another user with setpriv needs root, so the rows are skipped for other users.
    if (::geteuid() != 0)
        QSKIP("the other user's links and files are made as root");
    TestFolder root;
    const QString logs = root.write("Data/Logs.txt", "old log");
    root.write("mine/Logs.txt", "my own log");
    QProcess shell;
    shell.setWorkingDirectory(root.path());
    // The user nobody reaches the folders that the rows open to them.
    shell.start("sh", {"-ec", "NOBODY='setpriv --reuid=65534 --regid=65534 --clear-groups'\n"
                              "chmod 755 . Data mine && chmod 644 Data/Logs.txt mine/Logs.txt\n" +
                                  setup});
    QVERIFY(shell.waitForFinished());
    QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
    // Read after the setup and through any links, so that a refused save can be shown not to have
    // written to the file at the far end either.
    const QByteArray behind = readBytes(QFileInfo(logs).canonicalFilePath());

    // The check comes before the save, because it must judge the paths as the setup left them.
    const QString found = DataFileDanger(logs);
    TDataFileReader reader;
    TDataFileError error;
    const bool saved = TDataFileWriter::Replace(logs, "new log", error);
    if (danger.isEmpty()) {
        QCOMPARE(found, QString());
        QCOMPARE(reader.Open(logs), TDataFileReader::TOpen::Opened);
        QVERIFY2(saved, qPrintable(error.Text()));
        QCOMPARE(readBytes(logs), "new log");
    } else {
        // Each @ stands for the test folder with a slash: @Data becomes that folder's path
        // followed by /Data.
        QVERIFY2(found.startsWith(QString(danger).replace(u'@', root.path() + u'/')),
                 qPrintable(found));
        QCOMPARE(reader.Open(logs), TDataFileReader::TOpen::Failed);
        // Reader and writer must both give the same text as the direct check, so the user reads
        // one explanation whichever of them refuses.
        QCOMPARE(reader.Error().Text(), found);
        QVERIFY(!saved);
        QCOMPARE(error.Text(), found);
        QCOMPARE(readBytes(QFileInfo(logs).canonicalFilePath()), behind);
    }
}

QTEST_GUILESS_MAIN(TestDataFileSafety)
#include "tst_datafilesafety.moc"
