/*
 * Checks what the shell functions pass on to the desktop without opening anything. A recording
 * object is registered as the hand-off before each test and notes the calls it gets as text; the
 * test then compares that list with the expected one. The hand-off is removed after each test.
 */
#include "core/platform/Shell.h"
#include "support/RecordingShell.h"
#include "support/TestFiles.h"

#include <QTest>

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void handOffs_data();
    void handOffs();
    void nothingReachesARemovedHandOff();

private:
    TRecordingShell m_shell;
    TestFolder m_tree;
};

void TestShell::init()
{
    // The recorder is a member that lives through all rows, so it is replaced by a new one to drop
    // the calls and the answer set by the row before.
    m_shell = TRecordingShell();
    SetShellHandOff(&m_shell);
}

void TestShell::cleanup()
{
    // The hand-off is given as a plain pointer to a member, so it is taken back while that member
    // still exists.
    SetShellHandOff(nullptr);
}

void TestShell::handOffs_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("fileManagerTakesIt");
    QTest::addColumn<QStringList>("expected");
    const QString file = m_tree.write("docs/report 1.txt", "x");
    const QString folder = m_tree.folder("docs");
    const QString folderUrl = QUrl::fromLocalFile(folder).toString();
    QTest::newRow("open a file") << "ShellOpen" << file << true
                                 << QStringList{"open " + QUrl::fromLocalFile(file).toString()};
    QTest::newRow("open a folder")
        << "ShellOpen" << folder << true << QStringList{"open " + folderUrl};
    QTest::newRow("show a file") << "ShowInExplorer" << file << true << QStringList{"show " + file};
    // When the file manager does not take the request, the folder holding the file is opened
    // instead, so two calls are recorded in this order.
    QTest::newRow("show a file without a file manager")
        << "ShowInExplorer" << file << false << QStringList{"show " + file, "open " + folderUrl};
    // A folder is not handed on for showing, nor is a missing file in the next row; neither falls
    // back to opening something.
    QTest::newRow("show a folder") << "ShowInExplorer" << folder << true << QStringList();
    QTest::newRow("show a missing file")
        << "ShowInExplorer" << m_tree.file("docs/missing.txt") << true << QStringList();
    QTest::newRow("open a web page") << "OpenURL"
                                     << "https://example.org/fernhold" << true
                                     << QStringList{"open https://example.org/fernhold"};
    QTest::newRow("open no web page") << "OpenURL"
                                      << "" << true << QStringList();
}

void TestShell::handOffs()
{
    QFETCH(QString, call);
    QFETCH(QString, argument);
    QFETCH(bool, fileManagerTakesIt);
    QFETCH(QStringList, expected);
    // Sets the recorder's answer to a show request; it has to happen here, after init has replaced
    // the recorder.
    m_shell.showItemTaken = fileManagerTakesIt;
    if (call == "ShellOpen")
        ShellOpen(argument);
    else if (call == "ShowInExplorer")
        ShowInExplorer(argument);
    else
        OpenURL(argument);
    QCOMPARE(m_shell.calls, expected);
}

// With no hand-off set, each of the three functions must return without a crash, and the recorder
// that init had registered must get no call.
void TestShell::nothingReachesARemovedHandOff()
{
    SetShellHandOff(nullptr);
    ShellOpen(m_tree.path());
    ShowInExplorer(m_tree.write("a.txt", "x"));
    OpenURL("https://example.org/fernhold");
    QCOMPARE(m_shell.calls, QStringList());
}

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
