// "Restore..." in the History window over a real backup: where the files go, the question that
// names the newer files at the original place, and what arrives.

#include "core/FormatSettings.h"
#include "support/DialogSteps.h"
#include "support/EngineFixture.h"
#include "ui/windows/HistoryWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QTableView>
#include <QTest>

namespace
{

const QDateTime kCopyTime(QDate(2013, 9, 20), QTime(10, 11, 12));

// The row of the History window that shows `file`.
int rowOf(const THistForm &form, const QString &file)
{
    const QAbstractItemModel *model = form.lvFiles->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() == file)
                return row;
        }
    }
    return -1;
}

} // namespace

class TestRestoreCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void theSelectedFolderIsRestoredToAnotherFolder();
    void aNewerFileAtTheOriginalPlaceIsNamedAndKeptUnlessConfirmed_data();
    void aNewerFileAtTheOriginalPlaceIsNamedAndKeptUnlessConfirmed();
};

void TestRestoreCommand::theSelectedFolderIsRestoredToAnotherFolder()
{
    EngineFixture f;
    f.Root.write("src/docs/a.txt", "alpha", kCopyTime);
    f.Root.write("src/docs/sub/b.txt", "beta", kCopyTime);
    f.Root.write("src/other/c.txt", "gamma", kCopyTime);
    const int row = f.AddProfile({f.Source + "docs", f.Source + "other"});
    f.Backup(row);
    THistForm form(f.Store, f.Log);
    form.SetProfile(row);
    form.SetEngine(&f.Engine);
    form.LoadHistory();
    form.CheckBox1->click(); // the folder view
    const int folderRow = rowOf(form, f.Source + "docs/");
    QVERIFY(folderRow >= 0);
    form.lvFiles->selectRow(folderRow);
    const QString elsewhere = f.Root.makeFolder("elsewhere");

    ModalAnswer answer({PressButton("btOtherFolder"), ChooseFolder(elsewhere)});
    form.mnRestore->trigger();

    QVERIFY(answer.Done());
    QCOMPARE(readBytes(elsewhere + "docs/a.txt"), "alpha");
    QCOMPARE(readBytes(elsewhere + "docs/sub/b.txt"), "beta");
    QCOMPARE(QFileInfo(elsewhere + "docs/sub/b.txt").lastModified(), kCopyTime);
    QVERIFY(!QFileInfo::exists(elsewhere + "other"));
    QVERIFY(f.LogMessages().contains("***** Restore to: " + elsewhere.chopped(1) + "    *****"));
}

void TestRestoreCommand::aNewerFileAtTheOriginalPlaceIsNamedAndKeptUnlessConfirmed_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("kept") << "btCancel" << QByteArray("edited since");
    QTest::newRow("replaced") << "btOK" << QByteArray("alpha");
}

void TestRestoreCommand::aNewerFileAtTheOriginalPlaceIsNamedAndKeptUnlessConfirmed()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, content);
    EngineFixture f;
    f.Root.write("src/docs/a.txt", "alpha", kCopyTime);
    const int row = f.AddProfile({f.Source + "docs"});
    f.Backup(row);
    f.Root.write("src/docs/a.txt", "edited since", kCopyTime.addDays(2));
    THistForm form(f.Store, f.Log);
    form.SetProfile(row);
    form.SetEngine(&f.Engine);
    form.LoadHistory();
    form.lvFiles->selectRow(rowOf(form, f.Source + "docs/a.txt"));

    TDialogSeen seen;
    ModalAnswer answers({PressButton("btOriginal"), PressButton(answer, &seen)});
    form.mnRestore->trigger();

    QVERIFY(answers.Done());
    QCOMPARE(seen.Title, "Newer Files");
    QVERIFY2(seen.Text.contains(f.Source + "docs/a.txt"), qPrintable(seen.Text));
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), content);
}

QTEST_MAIN(TestRestoreCommand)
#include "tst_restorecommand.moc"
