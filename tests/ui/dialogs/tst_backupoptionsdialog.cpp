// The backup options dialog: preselection from the stored tokens, OK storing the choices and
// saving the profile list at once, Cancel and Esc storing nothing.

#include "core/DataStore.h"
#include "support/ModalAnswer.h"
#include "support/TestFiles.h"
#include "ui/dialogs/BackupOptionsDialog.h"
#include "ui/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace
{

// A program folder with one new profile.
struct TProfile {
    // The order of these members matters: the store is built from the path of the folder, so the
    // folder must exist first, and it is destroyed after the store.
    TestFolder program;
    DataStore store{program.path()};
    int row = -1;

    TProfile()
    {
        store.Open();
        // The tests count on the new record holding "2" for FileConflict and "0" for DirStruct.
        row = store.AddProfile("Photos", "");
    }
    // Reads the token through a second DataStore on the same folder. It therefore sees what was
    // saved to disk, and a choice that was merely changed in the memory of `store` does not pass
    // for a stored one.
    QString StoredToken(const QString &name) const
    {
        DataStore reloaded(program.path());
        reloaded.Open();
        return reloaded.ProfileList.GetTokenStr(row, name);
    }
};

// The lookup goes by object name, which is case-sensitive: "radioConflict" but "RadioDir". A name
// that matches nothing gives null, and the callers use the result at once.
TRadioGroup *Group(QWidget *dialog, const char *name)
{
    return dialog->findChild<TRadioGroup *>(name);
}

// Clicks the radio button of item `index` where a user does: on its round indicator.
void Choose(QWidget *dialog, const char *group, int index)
{
    QRadioButton *item = Group(dialog, group)->Item(index);
    // Without a position, mouseClick() aims at the middle of the widget. A radio button reacts
    // just on its indicator and label, so in a wide button with a short text that click could
    // miss.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
}

} // namespace

// Drives the real dialog through simulated clicks and keys. The ModalAnswer is set up before the
// call that opens the dialog, because that call returns after the dialog has closed; the step
// inside it therefore has to end with a click or key that closes the dialog. Results are compared
// afterwards, once Done() has confirmed that the step ran.
class TestBackupOptionsDialog : public QObject
{
    Q_OBJECT
private slots:
    void theStoredOptionsArePreselected_data()
    {
        QTest::addColumn<QStringList>("stored"); // FileConflict, DirStruct
        QTest::addColumn<int>("conflictItem");
        QTest::addColumn<int>("dirItem");
        QTest::newRow("as a new profile has them") << QStringList{"2", "0"} << 2 << 0;
        QTest::newRow("empty") << QStringList{"", ""} << 0 << 0;
        QTest::newRow("skip, full") << QStringList{"0", "1"} << 0 << 1;
        // Both groups end at item 2, so 7 and 3 are brought down to it.
        QTest::newRow("beyond the list") << QStringList{"7", "3"} << 2 << 2;
        QTest::newRow("not numbers") << QStringList{"x", " "} << 0 << 0;
        QTest::newRow("blanks around") << QStringList{" 1 ", " 2"} << 1 << 2;
        // As a byte, -1 is 255, which lies beyond the list and selects the last item, 2. 256 wraps
        // round to 0 and selects the first.
        QTest::newRow("negative, taken as a byte") << QStringList{"-1", "256"} << 2 << 0;
    }
    void theStoredOptionsArePreselected()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, conflictItem);
        QFETCH(int, dirItem);
        TProfile profile;
        profile.store.ProfileList.UpdateTokenData(profile.row, "FileConflict", stored[0]);
        profile.store.ProfileList.UpdateTokenData(profile.row, "DirStruct", stored[1]);
        // No row expects -1, so a step that did not run cannot match by chance.
        int shownConflict = -1;
        int shownDir = -1;
        ModalAnswer answer({[&](QWidget *dialog) {
            shownConflict = Group(dialog, "radioConflict")->ItemIndex();
            shownDir = Group(dialog, "RadioDir")->ItemIndex();
            QTest::mouseClick(dialog->findChild<QPushButton *>("btCancel"), Qt::LeftButton);
        }});

        EditBackupOptions(profile.store, profile.row);

        QVERIFY(answer.Done());
        QCOMPARE(shownConflict, conflictItem);
        QCOMPARE(shownDir, dirItem);
    }

    void okStoresBothChoicesAndSavesAtOnce_data()
    {
        QTest::addColumn<QString>("storedConflict");
        QTest::addColumn<int>("chooseConflict"); // -1: leave as shown
        QTest::addColumn<int>("chooseDir");
        QTest::addColumn<QStringList>("stored"); // FileConflict, DirStruct
        QTest::newRow("skip and flattened") << "2" << 0 << 2 << QStringList{"0", "2"};
        QTest::newRow("overwrite and full") << "2" << 1 << 1 << QStringList{"1", "1"};
        // Nothing is clicked in this row. The dialog shows "7" as item 2, and OK writes that shown
        // item back as "2", while DirStruct keeps the "0" of a new profile.
        QTest::newRow("a value beyond the list comes back as the last")
            << "7" << -1 << -1 << QStringList{"2", "0"};
    }
    void okStoresBothChoicesAndSavesAtOnce()
    {
        QFETCH(QString, storedConflict);
        QFETCH(int, chooseConflict);
        QFETCH(int, chooseDir);
        QFETCH(QStringList, stored);
        TProfile profile;
        // DirStruct is left as the new profile has it, so rows differ at the start in FileConflict
        // alone.
        profile.store.ProfileList.UpdateTokenData(profile.row, "FileConflict", storedConflict);
        ModalAnswer answer({[&](QWidget *dialog) {
            // With -1 the group is not touched, so OK stores what the dialog itself had selected.
            if (chooseConflict >= 0)
                Choose(dialog, "radioConflict", chooseConflict);
            if (chooseDir >= 0)
                Choose(dialog, "RadioDir", chooseDir);
            QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
        }});

        EditBackupOptions(profile.store, profile.row);

        QVERIFY(answer.Done());
        // The outer parentheses are needed because QCOMPARE is a macro: braces do not protect the
        // comma in the list, which would otherwise split it into two arguments.
        QCOMPARE(
            (QStringList{profile.StoredToken("FileConflict"), profile.StoredToken("DirStruct")}),
            stored);
    }

    void cancelStoresNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc key") << true;
    }
    void cancelStoresNothing()
    {
        QFETCH(bool, escape);
        TProfile profile;
        // Taken after the profile was added, so a difference later on can come from the dialog
        // alone.
        const QByteArray before = readBytes(profile.store.ProfileFileName);
        ModalAnswer answer({[&](QWidget *dialog) {
            // Both choices differ from the stored "2" and "0"; if Cancel or Esc stored them, the
            // comparisons below would fail.
            Choose(dialog, "radioConflict", 0);
            Choose(dialog, "RadioDir", 2);
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QPushButton *>("btCancel"), Qt::LeftButton);
        }});

        EditBackupOptions(profile.store, profile.row);

        QVERIFY(answer.Done());
        // These two look at the list in memory, and the file comparison below covers the disk.
        // Together they catch a choice that was kept in one place but not in the other.
        QCOMPARE(profile.store.ProfileList.GetTokenStr(profile.row, "FileConflict"), "2");
        QCOMPARE(profile.store.ProfileList.GetTokenStr(profile.row, "DirStruct"), "0");
        QCOMPARE(readBytes(profile.store.ProfileFileName), before);
    }

    void showBackupOptionsChangesTheValuesOnlyOnOk_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("fileConflict");
        QTest::addColumn<int>("dirStruct");
        // The step picks 1 and 2 in both rows. OK hands these back, while Cancel must leave the
        // starting values 2 and 0.
        QTest::newRow("OK") << "btOK" << 1 << 2;
        QTest::newRow("Cancel") << "btCancel" << 2 << 0;
    }
    void showBackupOptionsChangesTheValuesOnlyOnOk()
    {
        QFETCH(QString, button);
        QFETCH(int, fileConflict);
        QFETCH(int, dirStruct);
        ModalAnswer answer({[&](QWidget *dialog) {
            Choose(dialog, "radioConflict", 1);
            Choose(dialog, "RadioDir", 2);
            QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
        }});
        // The starting values differ from the items clicked, so a change can be told from no
        // change. The three variables after them complete the call and are not compared.
        int conflict = 2;
        int dir = 0;
        bool skipHidden = false;
        qint64 keepDays = 0;
        bool keepOwners = true;

        QCOMPARE(ShowBackupOptions(conflict, dir, skipHidden, keepDays, keepOwners),
                 button == "btOK");

        QVERIFY(answer.Done());
        QCOMPARE(conflict, fileConflict);
        QCOMPARE(dir, dirStruct);
    }

    void checkBoxesAreShownAndStoredOnOk_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("stored"); // the token; "-" for a record written before it
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("storedAfterOk"); // "-": still not written
        // The test finds the box by this exact text, so a new wording in the dialog has to be
        // repeated here.
        const QString hidden = "Skip hidden files (names starting with a dot)";
        QTest::newRow("skip hidden, older record: off, ticked") << hidden << "SkipHidden"
                                                                << "-" << false << true << "1";
        QTest::newRow("skip hidden, on, unticked") << hidden << "SkipHidden"
                                                   << "1" << true << true << "0";
        QTest::newRow("skip hidden, off, left alone") << hidden << "SkipHidden"
                                                      << "0" << false << false << "0";
        // This box shows the opposite of its token: SkipOwners "1" appears unticked, and ticking
        // it stores "0". An absent token counts as keeping the owners, so the box then starts
        // ticked.
        const QString owners = "Keep owners, extended attributes and ACLs of the files";
        // OK on an untouched box leaves an older record without the token, instead of writing the
        // default into it.
        QTest::newRow("keep owners, older record: kept, left alone") << owners << "SkipOwners"
                                                                     << "-" << true << false << "-";
        QTest::newRow("keep owners, older record: unticked") << owners << "SkipOwners"
                                                             << "-" << true << true << "1";
        QTest::newRow("keep owners, left to the target: ticked") << owners << "SkipOwners"
                                                                 << "1" << false << true << "0";
    }
    void checkBoxesAreShownAndStoredOnOk()
    {
        QFETCH(QString, box);
        QFETCH(QString, token);
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        QFETCH(bool, click);
        QFETCH(QString, storedAfterOk);
        TProfile profile;
        // "-" leaves the token out altogether, which is how an older record looks.
        if (stored != "-")
            profile.store.ProfileList.UpdateTokenData(profile.row, token, stored);
        // Starts as the opposite of the expected state, so the comparison fails if the step does
        // not read the box.
        bool shownChecked = !shown;
        ModalAnswer answer({[&](QWidget *dialog) {
            QCheckBox *checkBox = nullptr;
            for (QCheckBox *candidate : dialog->findChildren<QCheckBox *>())
                if (candidate->text() == box)
                    checkBox = candidate;
            // On failure QVERIFY returns from the lambda, not from the test function around it.
            QVERIFY(checkBox);
            shownChecked = checkBox->isChecked();
            // The click lands on the box's indicator at the left, as in Choose().
            if (click)
                QTest::mouseClick(checkBox, Qt::LeftButton, {}, QPoint(8, checkBox->height() / 2));
            QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
        }});

        EditBackupOptions(profile.store, profile.row);

        QVERIFY(answer.Done());
        QCOMPARE(shownChecked, shown);
        const QString after = profile.StoredToken(token);
        // A missing token reads as an empty text, which is turned into the "-" of the table.
        QCOMPARE(after.isEmpty() ? QStringLiteral("-") : after, storedAfterOk);
    }

    void keptCopiesDaysAreShownAndStoredOnOk_data()
    {
        QTest::addColumn<QString>("stored"); // "KeepVersions"; "-" for a record written before it
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("typed"); // -1: left alone
        QTest::addColumn<QString>("storedAfterOk");
        // An untouched "Off" must not add the token to an older record.
        QTest::newRow("older record: off, left alone") << "-"
                                                       << "Off" << -1 << "-";
        QTest::newRow("older record: 30 days typed") << "-"
                                                     << "Off" << 30 << "30";
        // Turning the copies off writes "0" and does not remove the token, unlike the untouched
        // older record above.
        QTest::newRow("7 days, turned off") << "7"
                                            << "7 days" << 0 << "0";
    }
    void keptCopiesDaysAreShownAndStoredOnOk()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(int, typed);
        QFETCH(QString, storedAfterOk);
        TProfile profile;
        if (stored != "-")
            profile.store.ProfileList.UpdateTokenData(profile.row, "KeepVersions", stored);
        QString shownText;
        ModalAnswer answer({[&](QWidget *dialog) {
            QCOMPARE(dialog->findChild<QLabel *>("LabelKeep")->text(), "Keep replaced copies for");
            auto *days = dialog->findChild<QSpinBox *>("seKeepDays");
            // text() includes what the spin box shows around the number, so 7 is compared as "7
            // days" and the off state as "Off".
            shownText = days->text();
            if (typed >= 0) {
                // Selecting the old entry first makes the typed digits replace it. Otherwise they
                // would be added to the number already there.
                days->selectAll();
                QTest::keyClicks(days, QString::number(typed));
            }
            QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
        }});

        EditBackupOptions(profile.store, profile.row);

        QVERIFY(answer.Done());
        QCOMPARE(shownText, shown);
        const QString after = profile.StoredToken("KeepVersions");
        QCOMPARE(after.isEmpty() ? QStringLiteral("-") : after, storedAfterOk);
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBackupOptionsDialog)
#include "tst_backupoptionsdialog.moc"
