#pragma once

// The backup options of a profile: what a backup does with files that already exist in the
// target (FileConflict: 0 skip, 1 overwrite, 2 update) and how source folders map to target
// folders (DirStruct: 0 relative, 1 full, 2 flattened). A plain dialog, not a skinned window.

#include <QDialog>

class DataStore;
class QLabel;
class QPushButton;
class QWidget;
class TRadioGroup;

class TFormSettingBackup : public QDialog
{
public:
    TFormSettingBackup();

    QLabel *Label1;
    TRadioGroup *radioConflict;
    QPushButton *btOK;
    QPushButton *btCancel;
    QWidget *PanelTop;
    TRadioGroup *RadioDir;
};

// Shows the dialog with both values preselected (each taken as a byte; 3 or more selects the
// last choice). True on OK, and only then do both values become the chosen items.
bool ShowBackupOptions(int &fileConflict, int &dirStruct);

// The command behind "Edit Options": the options of the profile at `row`; on OK both are stored
// in the profile record and the profile list is saved at once. Cancel stores nothing.
void EditBackupOptions(DataStore &store, int row);
