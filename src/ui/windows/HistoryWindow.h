#pragma once

// THistForm: the History window of one profile. It shows the profile's backup history as a
// virtual list, filters it by the words of the find box, switches to the list of top folders,
// previews pictures and text files, opens a file's location, removes single entries or the
// whole history, adds the files of a backup folder as entries, exports the rows it shows to
// an HTML page or a tab-separated text file, restores the selected entry or folder, and lists
// the versions kept of a file.
//
// Each showing works on its own copy of the history, read when the window opens; every change
// made here is written back to the history file at once. Its long loops (the filter and the
// folder scan) end through a stop flag of the window's own, so opening and closing it while a
// backup runs never stops that run.

#include "history/HistoryView.h"
#include "ui/skin/VistaForm.h"

#include <QDate>
#include <functional>

class BackupEngine;
class DataStore;
class LogBuffer;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;
class THistoryTableModel;
class TPreviewPanel;

class THistForm : public TVistaForm
{
    Q_OBJECT
public:
    THistForm(DataStore &store, LogBuffer &log);
    ~THistForm() override;

    // Shows the profile at `row` of the profile list (a valid row) in the title; its history is
    // read by LoadHistory.
    void SetProfile(int row);
    // The engine that restores; without one "Restore..." and "Versions..." stay disabled.
    void SetEngine(BackupEngine *engine) { fEngine = engine; }
    // Reads the profile's history. The window stays alive meanwhile; closing it ends the
    // reading.
    void LoadHistory();
    // The day written into exports and added entries; today unless a test fixes it.
    void SetToday(const QDate &today) { fToday = today; }

    // --- controls ---
    QToolButton *sbQuit;
    QToolButton *sbClear;
    QCheckBox *CheckBox1;
    QLineEdit *edFind;
    QAction *ImgFind;
    QAction *imgClear;
    QTableView *lvFiles;
    QLabel *PanelStatus;
    TPreviewPanel *PanelPic;
    QTimer *Timer1;
    QMenu *PopupMenu;
    QAction *mnDeleteItem;
    QAction *mnAddFoldertoList;
    QAction *mnHtml;
    QAction *mnText;
    QAction *mnRestore;
    QAction *mnVersions;

    // --- commands ---
    void sbQuitClick();
    void sbClearClick();
    void mnDeleteItemClick();
    void mnAddFoldertoListClick();
    void mnHtmlClick();
    void mnTextClick();
    void mnRestoreClick();
    void mnVersionsClick();

protected:
    // The list takes the keyboard focus.
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void BuildPopupMenu();
    // The keyboard commands, and the tooltips and accessible names of the tool buttons.
    void BuildKeyCommands();

    void lvFilesClick();
    void lvFilesDblClick();
    void lvFilesContextPopup(const QPoint &pos);
    void edFindChange();
    void Timer1Timer();
    void imgClearClick();
    void CheckBox1Click();

    void ShowPreview(const QString &file);
    void ShowPathStatus(const QString &path);
    void ShowStatus(const QString &text);
    void ClearFind();
    void DoFind();
    void ApplyFind(const QString &text);
    void ShowAll();
    void ShowFolderList();
    // Ends every running filter and folder scan.
    void StopLoops();
    // A keep-going function for a scan that ends when another scan or any change of the view
    // starts, or when the window closes.
    THistoryView::TKeepGoing ScanKeepGoing();
    // The row selected in the list; -1 when none.
    int SelectedRow() const;
    using TExportWriter =
        std::function<void(const QString &file, const THistoryView::TKeepGoing &keepGoing)>;
    // Asks for the file to export to and has `write` write it, the other commands waiting
    // meanwhile. The file's name; empty when there was nothing to export or the user cancelled.
    QString Export(const QString &filter, const TExportWriter &write);
    // The status line names the exported file, which the file manager is asked to show.
    void ShowExported(const QString &file);
    // While a command adds entries or exports, the other commands wait.
    void SetExclusive(bool exclusive);
    void PlacePreview();
    QDate Today() const;

    DataStore &fStore;
    LogBuffer &fLog;
    BackupEngine *fEngine = nullptr;
    int fProfileRow = -1;
    THistoryView fView;
    THistoryTableModel *fModel;
    quint64 fRunGeneration = 0;
    bool fExclusive = false;
    QDate fToday;
    QString fHistFileName;
    // The profile's option: add-folder finds what a backup would.
    bool fSkipHidden = false;
};

// Opens the History window modally for the profile at `row` of the profile list. False, after
// the message "Data incorrect!", when there is no such profile.
bool ShowHistory(DataStore &store, LogBuffer &log, int row, BackupEngine *engine = nullptr);
