// Renders the History window to PNG files for review of its look: the full view, a filter, the
// folder view, and a picture and a text file previewed.

#include "app/AppStyle.h"
#include "core/DataStore.h"
#include "core/Records.h"
#include "logs/LogBuffer.h"
#include "support/Screenshots.h"
#include "support/TestFiles.h"
#include "ui/models/HistoryTableModel.h"
#include "ui/windows/HistoryWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QTest>

namespace
{

// A small landscape: sky, sun, hills and a lake.
QImage landscape()
{
    // QImage leaves the pixels of a new image uninitialised, so the sky fill below has to cover
    // the whole rectangle before the hills are drawn.
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from y = 0 to y = 150, the height at which the far hills start on the
    // left. Below that the last colour simply continues.
    QLinearGradient sky(0, 0, 0, 150);
    sky.setColorAt(0, QColor(84, 148, 214));
    sky.setColorAt(1, QColor(196, 224, 246));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 214, 92));
    painter.drawEllipse(QPointF(236, 62), 28, 28);
    QPainterPath far;
    far.moveTo(0, 150);
    far.cubicTo(70, 90, 150, 110, 200, 140);
    far.cubicTo(240, 120, 290, 100, 320, 130);
    far.lineTo(320, 240);
    far.lineTo(0, 240);
    painter.setBrush(QColor(92, 140, 88));
    painter.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 190);
    near.cubicTo(80, 150, 170, 170, 320, 160);
    near.lineTo(320, 240);
    near.lineTo(0, 240);
    painter.setBrush(QColor(58, 110, 60));
    painter.drawPath(near);
    // The lake is painted last because each shape covers what lies under it. It spans x 120 to 270
    // and y 196 to 226, inside the near hill, so green shows all around it.
    painter.setBrush(QColor(70, 132, 190));
    painter.drawEllipse(QRectF(120, 196, 150, 30));
    return image;
}

} // namespace

// The cases share one data folder, one open store and one profile row, all set up in initTestCase.
// Each case builds its own window on that store, so what was typed or clicked in one picture does
// not show in the next.
class TestScreenshotsHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ApplyAppStyle(*qApp);
        m_folder.makeFolder("Data");
        // makeFolder returns a path that ends with a slash, which is why the file name can be
        // appended directly.
        const QString photos = m_folder.makeFolder("Pictures/Holiday 2013");
        QVERIFY(landscape().save(photos + "lake.png"));
        m_folder.write("Documents/notes.txt",
                       "Backup notes\n============\n\nThe photo library moved to the external "
                       "disk in September.\nKeep two copies of the tax papers: one at home, "
                       "one at the office.\n\nTo do:\n- sort the holiday pictures\n- clear out "
                       "the downloads folder\n");
        const QString root = m_folder.path();
        // A history line holds the file, the backup date, the target folder, the size and the
        // file's time, separated by bars, with an empty field at the end. The two entries under
        // `root` name files written above, so their previews have content to load. The /home/anna
        // entries are mere text in the table.
        const QStringList entries = {
            root + "/Documents/notes.txt|2013-09-23|/media/backup/Documents/|412|"
                   "2013-09-22 18:04:11|",
            "/home/anna/Documents/Letters/bank 2013-08.pdf|2013-09-20|/media/backup/Documents/"
            "Letters/|183211|2013-08-14 09:12:40|",
            "/home/anna/Documents/Letters/insurance.doc|2013-09-20|/media/backup/Documents/"
            "Letters/|58880|2013-06-02 16:40:05|",
            "/home/anna/Documents/Taxes/2012 return.pdf|2013-09-20|/media/backup/Documents/"
            "Taxes/|1482233|2013-04-28 21:15:52|",
            "/home/anna/Documents/Taxes/receipts.xls|2013-09-23|/media/backup/Documents/Taxes/"
            "|96256|2013-09-21 11:02:37|",
            "/home/anna/Music/Concert/01 Overture.mp3|2013-09-20|/media/backup/Music/Concert/"
            "|8123904|2013-05-11 20:31:09|",
            "/home/anna/Music/Concert/02 Allegro.mp3|2013-09-20|/media/backup/Music/Concert/"
            "|10235521|2013-05-11 20:33:44|",
            "/home/anna/Projects/garden/plan.svg|2013-09-23|/media/backup/Projects/garden/|"
            "40112|2013-09-19 08:45:00|",
            "/home/anna/Projects/garden/shopping list.txt|2013-09-20|/media/backup/Projects/"
            "garden/|1187|2013-09-10 19:22:18|",
            root + "/Pictures/Holiday 2013/lake.png|2013-09-23|/media/backup/Pictures/"
                   "Holiday 2013/|21630|2013-08-03 14:26:50|",
        };
        // The number in the file name ties this history to the first profile of the store, the one
        // added below. Adding another profile before it would leave the window without these
        // entries.
        m_folder.write("Data/Hist-0001.txt", utf16File(entries));
        m_store.reset(new DataStore(m_folder.path()));
        m_store->Open();
        m_row = m_store->AddProfile("Home", EncodeLineBreaks("Documents, music and photos"));
        m_store->UpdateProfileToken(m_row, "BackupDate", "2013-09-23");
    }

    // `name` becomes the name of the picture, so it must differ from row to row. An empty `find`
    // or `preview` leaves out that step.
    void historyWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QString>("preview");
        QTest::newRow("full view") << "history-window"
                                   << "" << false << "";
        QTest::newRow("filter") << "history-window-filter"
                                << "doc pdf" << false << "";
        QTest::newRow("folders") << "history-window-folders"
                                 << "" << true << "";
        QTest::newRow("picture preview") << "history-window-picture-preview"
                                         << "" << false << "lake.png";
        QTest::newRow("text preview") << "history-window-text-preview"
                                      << "" << false << "notes.txt";
    }
    // Drives the window with clicks and keys as a user would, then takes one picture of the state
    // the data row describes.
    void historyWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, find);
        QFETCH(bool, folders);
        QFETCH(QString, preview);
        // Declared before the form and therefore destroyed after it, so the form has its log for
        // its whole life.
        LogBuffer log(m_store->LogsFileName);
        THistForm form(*m_store, log);
        showWindow(form);
        if (folders)
            QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
        if (!find.isEmpty()) {
            QTest::keyClicks(form.edFind, find);
            QTest::keyClick(form.edFind, Qt::Key_Return);
        }
        if (!preview.isEmpty()) {
            const QAbstractItemModel *model = form.lvFiles->model();
            // Looks for the row by the end of its file name, so the case does not depend on how
            // the table is sorted. Exactly one history entry ends with "lake.png" and one with
            // "notes.txt".
            for (int r = 0; r < model->rowCount(); ++r) {
                const QModelIndex index = model->index(r, hcFile);
                if (!index.data().toString().endsWith(preview))
                    continue;
                // visualRect gives a position inside the viewport only for a row that is scrolled
                // into view; without this step the click could miss the table.
                form.lvFiles->scrollTo(index);
                QTest::mouseClick(form.lvFiles->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  form.lvFiles->visualRect(index).center());
            }
        }
        QVERIFY(!SaveScreenshot(&form, name).isNull());
    }

    void historyWindowMenus()
    {
        LogBuffer log(m_store->LogsFileName);
        THistForm form(*m_store, log);
        showWindow(form);
        const QRect first = form.lvFiles->visualRect(form.lvFiles->model()->index(0, hcFile));
        // The row is clicked first so that the menu opens on a table with a current row.
        QTest::mouseClick(form.lvFiles->viewport(), Qt::LeftButton, {}, first.center());
        // Both menus name their keys.
        emit form.lvFiles->customContextMenuRequested(first.center());
        // The signal is emitted by hand because QTest's mouse clicks create no context menu event.
        // The position is in viewport coordinates, as the view itself would send it.
        QVERIFY(QTest::qWaitForWindowExposed(form.PopupMenu));
        QVERIFY(!SaveScreenshot(form.PopupMenu, "history-window-menu").isNull());
        auto *exports = form.PopupMenu->findChild<QMenu *>("Export1");
        // Opened at the menu's top right corner, as a submenu would be, and hidden before its
        // parent further down.
        exports->popup(form.PopupMenu->geometry().topRight());
        QVERIFY(QTest::qWaitForWindowExposed(exports));
        QVERIFY(!SaveScreenshot(exports, "history-window-export-menu").isNull());
        exports->hide();
        form.PopupMenu->hide();
    }

private:
    // Shows the history of the test's profile in `form`.
    void showWindow(THistForm &form)
    {
        // The profile has to be set before LoadHistory, which takes no argument and so relies on
        // the form knowing whose history to load.
        form.SetProfile(m_row);
        form.LoadHistory();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    // Declared before the store, so the store is destroyed first, while its folder still exists.
    TestFolder m_folder;
    std::unique_ptr<DataStore> m_store;
    // Stays -1 until initTestCase has added the profile.
    int m_row = -1;
};

// The macro builds a QApplication, which widgets need, before it runs the cases.
QTEST_MAIN(TestScreenshotsHistory)
#include "tst_screenshots_history.moc"
