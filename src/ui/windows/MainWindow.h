#pragma once

// TForm1: the main window. One row per backup profile, and the commands that act on the selected
// profile: create, rename, describe, edit items and options, delete, back up, history, count and
// check; behind "More": About, Logs, Global Exclusion and Home. Its creation opens the store and
// its destruction writes the settings; it is also where unexpected errors are reported.

#include "ui/skin/VistaForm.h"

#include <exception>
#include <functional>

class BackupEngine;
class DataStore;
class FrontEnd;
class LogBuffer;
class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class TFormLogs;
class TProfileListModel;

class TForm1 : public TVistaForm
{
    Q_OBJECT
public:
    // Opens `store` (the Data folder is made when missing) and shows its profiles. `log` is the
    // running log the History window adds to.
    TForm1(DataStore &store, LogBuffer &log);
    // Stores the widths of the name and description columns and writes the settings.
    ~TForm1() override;

    // The Logs window the "Logs" command shows; made right after this window.
    void SetLogsWindow(TFormLogs *logs) { m_formLogs = logs; }
    // The engine behind Backup, the counts and the check, and the front end that shows its
    // progress window; made after the windows they show in.
    void SetEngine(BackupEngine *engine, FrontEnd *front);

    // Restores the window when minimised, raises and activates it: a second start of the program
    // hands over to this one.
    void BringToFront();

    // Enables or disables the commands that need a selected profile.
    void SwitchButtons(bool enabled);
    // The status line at the bottom; the last text stays until the next one.
    void echoStatus(const QString &s);
    QString StatusText() const;
    // The error trap: one "Runtime Error (" line in the status line, no dialog; the operation
    // that failed is abandoned and the program goes on.
    void AppException(QObject *sender, const std::exception &error);

    // The first selected row; -1 when none.
    int SelectedRow() const;
    // The row count follows the profile list again and every row is redrawn.
    void RefreshProfileList();
    // Every row is redrawn; the row count stays.
    void RepaintProfileList();

    // --- commands ---
    void sbQuitClick();
    void sbCreateClick();
    void mnEdiitProfileNameClick();
    void mnModifyDescClick();
    void sbEditProfileClick();
    void mnProfileOptionsClick();
    // "Schedule...": when the selected profile backs itself up (see ScheduleDialog).
    void mnScheduleClick();
    void sbDeleteProfileClick();
    void sbHistoryClick();
    void sbBackupClick();
    void mnCountClick();
    void mnCountforHistoriesClick();
    void mnCheckNewFilesClick();
    void sbAboutClick();
    void mnAboutClick();
    void mnLogsClick();
    void mnGlobalexclusionClick();
    void mnHomeClick();

protected:
    // The profile list takes the keyboard focus.
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateButtons();
    // Runs `change` of the profile list; when it cannot be saved, the list is read back from the
    // disk and the error passes on.
    void SaveProfileChange(const std::function<void()> &change);
    // Asks with `ask` for a new text of the selected profile's `token` (stored line breaks shown
    // as such when `showLineBreaks`) and stores a non-empty answer.
    void EditProfileText(const char *token, bool showLineBreaks,
                         const std::function<bool(QString &)> &ask);
    // The note that refuses `entry` as the name of the profile at `row` (-1: a new profile)
    // because another profile has it, letters a to z compared regardless of case as the list
    // compares names (two such names would be mistaken for one another); empty when it is free.
    QString TakenNameNote(int row, const QString &entry) const;
    void CreateProfileList();
    // Widens the name column to the widest name in the list's font.
    void FitNameColumn();
    // The frame around the list: lit while the list has the keyboard focus.
    void ShowListFocus(bool focused);
    void CreateMenus();
    // The keyboard commands, and the tooltips and accessible names of the tool buttons.
    void CreateShortcuts();
    void ApplyStoredWidths();
    void PlaceMoreButton();
    // The backup's folder picker ("Select a folder", starting at the profile's last target)
    // followed by the confirmation "Backup profile (<name>) to <folder> ?" with the check box
    // "Using Backup-History to speed up checking for new files.", ticked at first. False when the
    // user cancels either.
    bool PickBackupTarget(int row, QString &folder, bool &useHistory);

    void lvProfileClick();
    void lvProfileMouseUp();
    void lvProfileContextPopup(const QPoint &pos);
    // Activating this window during a run brings the progress window forward.
    void FormActivate();

    DataStore &m_store;
    LogBuffer &m_log;
    TFormLogs *m_formLogs = nullptr;
    BackupEngine *m_engine = nullptr;
    FrontEnd *m_front = nullptr;
    TProfileListModel *m_model = nullptr;

    QToolButton *sbQuit = nullptr;
    QToolButton *sbCreate = nullptr;
    QToolButton *sbEditProfile = nullptr;
    QToolButton *sbDeleteProfile = nullptr;
    QToolButton *sbHistory = nullptr;
    QToolButton *sbBackup = nullptr;
    QToolButton *sbAbout = nullptr;
    QTableView *lvProfile = nullptr;
    QLabel *LabelStatus = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
};
