#pragma once

// The items window: the folders and single files one profile backs up, each with the folder that
// receives it in the backup and its own exclusion patterns. Items come from the add buttons or
// are dropped from a file manager. The save button is also the modified flag; every close saves
// the list (a refused "Save and Quit?" keeps the window open), so closing never loses an edit.

#include "core/StrList.h"
#include "ui/skin/VistaForm.h"

class DataStore;
class QAction;
class QLabel;
class QMenu;
class QTableView;
class TItemListModel;
class QToolButton;

class TFilesForm : public TVistaForm
{
    Q_OBJECT
public:
    TFilesForm(DataStore &store, int profileIndex);

    QToolButton *sbSave;
    QToolButton *sbAddDir;
    QToolButton *sbAddFile;
    QToolButton *sbDelete;
    QToolButton *sbOption;
    QTableView *lvFiles;
    QLabel *PanelStatus;
    QMenu *PopupMenu1;
    QAction *mnEditTargetDir;
    QAction *mnEditExclude;

    // Records in the item list file at the last load or save.
    int SavingCount() const { return fSavingCount; }

protected:
    // The list takes the keyboard focus.
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The keyboard commands, and the tooltips and accessible names of the tool buttons.
    void CreateKeyCommands();
    void LoadItems(const QString &fileName);
    void SaveItems();
    // Adds a folder or file unless the list has exactly that path already.
    void AddPath(const QString &path);
    void UpdateItemCount();
    void ShowItemStatus(const QString &text);
    void SetModified();
    // Selected rows, top to bottom.
    QList<int> SelectedRows() const;

    void sbSaveClick();
    void sbAddDirClick();
    void sbAddFileClick();
    void sbDeleteClick();
    void sbOptionClick();
    void lvFilesClick();
    void lvFilesDblClick();
    void mnEditTargetDirClick();
    void mnEditExcludeClick();

    DataStore &fStore;
    int FProfileIndex;
    TStrList FileList;
    QString FProfileFileName;
    // Lines of the file that name no path: not shown, written back on every save.
    QStringList fUnreadableLines;
    int fSavingCount = 0;
    TItemListModel *fModel;
};

// Opens the items window for the profile at `row` and returns the number of items saved when it
// closed, which also becomes the profile's DirCount. A row that is not in the profile list shows
// "Data incorrect!" and returns -1 without opening the window.
int EditProfileItems(DataStore &store, int row);
