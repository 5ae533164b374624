// What the history window previews: the kind chosen by the extension and the text shown.

#include "history/HistoryPreview.h"
#include "support/TestFiles.h"

#include <QTest>

// QTest stores table values in a QVariant, so the enum has to be a known meta type before it can
// be a column.
Q_DECLARE_METATYPE(TPreviewKind)

class TestHistoryPreview : public QObject
{
    Q_OBJECT

private slots:
    void kindByExtension_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<TPreviewKind>("kind");
        // Letter case in the extension does not matter.
        QTest::newRow("jpeg picture") << "/p/photo.JPG" << TPreviewKind::Picture;
        QTest::newRow("png picture") << "/p/shot.png" << TPreviewKind::Picture;
        QTest::newRow("icon") << "/p/app.ico" << TPreviewKind::Picture;
        QTest::newRow("style sheet") << "/w/site.Css" << TPreviewKind::Text;
        QTest::newRow("one-letter extension") << "/src/main.c" << TPreviewKind::Text;
        // "cc" begins with the listed "c" but must not match it.
        QTest::newRow("only whole extensions") << "/src/main.cc" << TPreviewKind::None;
        QTest::newRow("document") << "/d/letter.doc" << TPreviewKind::None;
        QTest::newRow("no extension") << "/d/README" << TPreviewKind::None;
        // The last dot of the path belongs to a folder here, so only the part after the last slash
        // may be searched for an extension.
        QTest::newRow("dot in a folder name only") << "/d/v1.txt/README" << TPreviewKind::None;
    }
    void kindByExtension()
    {
        QFETCH(QString, file);
        QFETCH(TPreviewKind, kind);
        QCOMPARE(PreviewKindOf(file), kind);
    }

    void textShowsTheFirstKilobyte()
    {
        TestFolder folder;
        // The é takes two bytes, so the text is 2006 bytes but 2005 characters long. A limit
        // counted in characters would show one character too many.
        const QByteArray text = QByteArray("caf\xC3\xA9 ") + QByteArray(2000, 'x');
        const QString path = folder.write("long.txt", text);
        QCOMPARE(TextPreview(path), QString::fromUtf8(text.first(kTextPreviewBytes)));
        // A file that cannot be read gives no value at all, which differs from the empty text of
        // an empty file.
        QCOMPARE(TextPreview(folder.file("missing.txt")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestHistoryPreview)
#include "tst_historypreview.moc"
