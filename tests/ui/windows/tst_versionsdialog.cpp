// The versions kept of one backed-up file: listed oldest first with the current copy last, and
// each restorable as of the moment it was current.

#include "core/DateText.h"
#include "core/FormatSettings.h"
#include "support/EngineFixture.h"
#include "ui/windows/VersionsDialog.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

class TestVersionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void versionsAreListedAndEachIsRestoredAsOfItsTime();
};

void TestVersionsDialog::versionsAreListedAndEachIsRestoredAsOfItsTime()
{
    EngineFixture f;
    const QDateTime firstTime(QDate(2019, 12, 1), QTime(9, 0, 0));
    const QDateTime replacedAt(QDate(2020, 3, 1), QTime(10, 0, 0));
    f.Root.write("src/docs/a.txt", "first", firstTime);
    const int row = f.AddProfile({f.Source + "docs"});
    // Set before the backups, so that the second run keeps the copy it replaces.
    f.Store.UpdateProfileToken(row, "KeepVersions", "3650");
    f.Backup(row);
    // The contents differ in length, 5 and 7 bytes, so the size column tells the two versions
    // apart.
    f.Root.write("src/docs/a.txt", "second!", firstTime.addDays(30));
    f.Backup(row);
    const QString versions = f.Target + ".fernhold-versions/";
    const QStringList runs = QDir(versions).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Two backups leave one version folder, since the first run had nothing to replace.
    QCOMPARE(runs.size(), 1);
    // The run named its folder after the real time. Renaming it to a fixed moment makes the listed
    // date and the restore time predictable.
    QVERIFY(QDir(versions).rename(runs[0], VersionFolderName(replacedAt)));

    // The dialog hands the chosen time to this callback, so the test collects requests without
    // restoring anything.
    QList<QDateTime> asked;
    TVersionsDialog dialog(f.Source + "docs/a.txt", f.Target + "docs/a.txt",
                           [&asked](const QDateTime &at) { asked.append(at); });

    const QTableWidget *list = dialog.lvVersions;
    QCOMPARE(list->rowCount(), 2);
    const QStringList expected = {
        DateTimeText(replacedAt), "5 Bytes", DateTimeText(firstTime),
        "(current copy)",         "7 Bytes", DateTimeText(firstTime.addDays(30))};
    QStringList shown;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            shown.append(list->item(r, c)->text());
    }
    QCOMPARE(shown, expected);

    dialog.lvVersions->selectRow(0);
    QTest::mouseClick(dialog.btRestore, Qt::LeftButton);
    dialog.lvVersions->selectRow(1);
    QTest::mouseClick(dialog.btRestore, Qt::LeftButton);
    // The old version was current until 10:00:00 on 1 March 2020, so it is asked for as of one
    // second earlier, 09:59:59. The current copy is asked for with a null QDateTime.
    QCOMPARE(asked, QList<QDateTime>({replacedAt.addSecs(-1), QDateTime()}));
}

QTEST_MAIN(TestVersionsDialog)
#include "tst_versionsdialog.moc"
