#pragma once

// The backup options of a profile: what a backup does with files that already exist in the
// target (FileConflict: 0 skip, 1 overwrite, 2 update) and how source folders map to target
// folders (DirStruct: 0 relative, 1 full, 2 flattened), and whether a backup skips hidden files
// (SkipHidden: names starting with a dot; off by default, since on Linux they are configuration
// worth keeping), for how many days a backup keeps the copies it replaces (KeepVersions: 0,
// the default, keeps none), and whether copies keep their files' owners, extended attributes and
// ACLs (SkipOwners turns that off for disks that many users share; absent, as in records written
// before it, they are kept). A plain dialog, not a skinned window.

#include <QDialog>

class DataStore;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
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
    QCheckBox *cbSkipHidden;
    QLabel *LabelKeep;
    QSpinBox *seKeepDays;
    QCheckBox *cbKeepOwners;
};

// Shows the dialog with the values preselected (the numbers each taken as a byte; 3 or more
// selects the last choice). True on OK, and only then do the values become the chosen ones.
bool ShowBackupOptions(int &fileConflict, int &dirStruct, bool &skipHidden, qint64 &keepDays,
                       bool &keepOwners);

// The command behind "Edit Options": the options of the profile at `row`; on OK they are stored
// in the profile record and the profile list is saved at once. Cancel stores nothing.
void EditBackupOptions(DataStore &store, int row);
