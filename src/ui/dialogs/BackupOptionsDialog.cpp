/*
 * Shows a profile's backup options in a modal dialog and writes the accepted choices back to its
 * record. EditBackupOptions reads the record into local variables and passes them by reference to
 * ShowBackupOptions, which fills the controls, runs the dialog and changes the variables only on
 * OK. The record is then updated and the profile list saved. The radio choices travel as item
 * indexes, which are also the numbers stored.
 */
#include "BackupOptionsDialog.h"

#include "Placement.h"
#include "core/DataStore.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/DialogFlags.h"
#include "ui/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace
{

constexpr QSize kClientSize(445, 482);
// The longest a profile keeps replaced copies: ten years.
constexpr int kMostKeepDays = 3650;

// The position in each list is the value stored in the profile, so reordering or inserting items
// would change the meaning of existing records.
const QStringList kConflictItems = {"Skip", "Overwrite",
                                    "Update Exists File (new date or different size)"};
// The examples show the mapping of one source folder into a backup target at /bak/.
const QStringList kDirItems = {"Relative Directory Structure  ( /abc/data/  ==> /bak/data/ )",
                               "Full Directory Structure  ( /abc/data/  ==> /bak/abc/data/ )",
                               "Flatten Full Directory     ( /abc/data/  ==> /bak/abc_data/ )"};

// A stored option as the dialog takes it: the lowest byte of the number.
int AsByte(qint64 value)
{
    // Wraps instead of clamping: 257 becomes 1 and -1 becomes 255, which then counts as "3 or
    // more".
    return int(quint8(value));
}

} // namespace

// Every control has the dialog or PanelTop as its parent, so Qt deletes them with the dialog; the
// public pointers own nothing.
TFormSettingBackup::TFormSettingBackup()
    : QDialog(nullptr, DialogWindowFlags(true)), PanelTop(new QWidget(this))
{
    setWindowTitle(QStringLiteral("Setting for backup"));
    setFixedSize(kClientSize);
    setFont(TahomaFont(15));

    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    // The panel ends at 422, and the buttons below it start at 428 as children of the dialog
    // itself.
    PanelTop->setGeometry(0, 0, kClientSize.width(), 422);
    PanelTop->setFont(TahomaFont(13));

    Label1 =
        new QLabel(QStringLiteral("How to handle the existsed files on target folders?"), PanelTop);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(TahomaFont(15));
    Label1->move(16, 16);
    Label1->adjustSize();

    radioConflict = new TRadioGroup(QStringLiteral(" File Conflict "), kConflictItems, PanelTop);
    radioConflict->setObjectName(QStringLiteral("radioConflict"));
    radioConflict->setGeometry(16, 50, 409, 120);
    RadioDir = new TRadioGroup(QStringLiteral(" Directory Structure "), kDirItems, PanelTop);
    RadioDir->setObjectName(QStringLiteral("RadioDir"));
    RadioDir->setGeometry(16, 194, 409, 120);
    cbSkipHidden =
        new QCheckBox(QStringLiteral("Skip hidden files (names starting with a dot)"), PanelTop);
    cbSkipHidden->setObjectName(QStringLiteral("cbSkipHidden"));
    cbSkipHidden->setGeometry(16, 324, 409, 24);
    LabelKeep = new QLabel(QStringLiteral("Keep replaced copies for"), PanelTop);
    LabelKeep->setObjectName(QStringLiteral("LabelKeep"));
    LabelKeep->setGeometry(16, 356, 190, 24);
    seKeepDays = new QSpinBox(PanelTop);
    seKeepDays->setObjectName(QStringLiteral("seKeepDays"));
    seKeepDays->setGeometry(206, 354, 120, 28);
    // Has to be set before a value is: a spin box starts with the range 0 to 99 and would cut 365
    // days down to 99.
    seKeepDays->setRange(0, kMostKeepDays);
    seKeepDays->setSuffix(QStringLiteral(" days"));
    // 0 keeps none: each backup replaces the only copy, as before versions were kept.
    seKeepDays->setSpecialValueText(QStringLiteral("Off"));
    cbKeepOwners = new QCheckBox(
        QStringLiteral("Keep owners, extended attributes and ACLs of the files"), PanelTop);
    cbKeepOwners->setObjectName(QStringLiteral("cbKeepOwners"));
    cbKeepOwners->setGeometry(16, 388, 409, 24);

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(239, 428, 84, 32);
    // Enter presses OK unless another button has taken over as the default.
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(341, 428, 84, 32);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool ShowBackupOptions(int &fileConflict, int &dirStruct, bool &skipHidden, qint64 &keepDays,
                       bool &keepOwners)
{
    TFormSettingBackup dialog;
    dialog.radioConflict->SetItemIndex(AsByte(fileConflict));
    dialog.RadioDir->SetItemIndex(AsByte(dirStruct));
    dialog.cbSkipHidden->setChecked(skipHidden);
    // A stored number outside the range is pulled to its nearest end: -5 shows as Off, 5000 as
    // 3650. Accepting the dialog then hands back the clamped number, even if the user never
    // touched the field.
    dialog.seKeepDays->setValue(int(std::clamp<qint64>(keepDays, 0, kMostKeepDays)));
    dialog.cbKeepOwners->setChecked(keepOwners);
    CenterFormOnScreen(&dialog);
    // Cancel, Escape and closing the window all end here, with the caller's variables untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fileConflict = dialog.radioConflict->ItemIndex();
    dirStruct = dialog.RadioDir->ItemIndex();
    skipHidden = dialog.cbSkipHidden->isChecked();
    keepDays = dialog.seKeepDays->value();
    keepOwners = dialog.cbKeepOwners->isChecked();
    return true;
}

void EditBackupOptions(DataStore &store, int row)
{
    TStrList &profiles = store.ProfileList;
    // A row outside the list, such as -1 for no selection, does nothing.
    if (row < 0 || row >= profiles.Count())
        return;
    int fileConflict = AsByte(profiles.GetTokenAsInt(row, "FileConflict"));
    int dirStruct = AsByte(profiles.GetTokenAsInt(row, "DirStruct"));
    bool skipHidden = profiles.GetTokenAsBoolean(row, "SkipHidden");
    qint64 keepDays = profiles.GetTokenAsInt(row, "KeepVersions");
    // The record stores the opposite of the checkbox: a true SkipOwners leaves it unticked. The
    // value is inverted again when it is written back.
    bool keepOwners = !profiles.GetTokenAsBoolean(row, "SkipOwners");
    if (!ShowBackupOptions(fileConflict, dirStruct, skipHidden, keepDays, keepOwners))
        return;
    profiles.UpdateTokenData(row, "FileConflict", fileConflict);
    profiles.UpdateTokenData(row, "DirStruct", dirStruct);
    profiles.UpdateTokenData(row, "SkipHidden", skipHidden);
    // Written only when it is kept, so that a profile that keeps none keeps its record as it
    // was.
    if (keepDays > 0 || !profiles.GetTokenStr(row, "KeepVersions").isEmpty())
        profiles.UpdateTokenData(row, "KeepVersions", QString::number(keepDays));
    // The same rule as for KeepVersions: the default is written only over an existing value.
    // Ticking the box again in a record that holds SkipOwners must store false, or the old setting
    // would stay in force; a record without the field remains without it.
    if (!keepOwners || !profiles.GetTokenStr(row, "SkipOwners").isEmpty())
        profiles.UpdateTokenData(row, "SkipOwners", !keepOwners);
    // Reached only after OK, once all the fields are updated, so a single save covers them.
    store.SaveProfiles();
}
