/*
 * Runs the dialog that gives a profile a period, a day, a time and a target, and stores the
 * result. EditSchedule fills the controls from the present schedule or from defaults; a change of
 * period, day or time passes through ShowChoice, which enables the fields that count and previews
 * the next run. After OK, Off removes the units, while any other choice has its target and tool
 * checked and is handed to ApplySchedule with the command to run. Refusals at that stage appear in
 * a message box, after the dialog has closed.
 */
#include "ScheduleDialog.h"

#include "MessageDialog.h"
#include "Placement.h"
#include "core/BackupTargets.h"
#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/Schedules.h"
#include "ui/widgets/DialogFlags.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimeEdit>

namespace
{

// The positions carry meaning: chosenSchedule and ShowChoice compare the index with fixed numbers,
// and EditSchedule relies on Off being 0.
const QStringList kPeriods = {"Off", "Hourly", "Daily", "Weekly"};

// The tool the units run: beside the program (installed side by side, or the build tree's
// sibling folder), else on the PATH.
QString schedulerTool(const QString &executableFolder)
{
    const QString name = QStringLiteral("fernhold-cli");
    // Given a list of folders, findExecutable looks only in those; the PATH needs the second call
    // below.
    const QString beside = QStandardPaths::findExecutable(
        name, {executableFolder, executableFolder + QStringLiteral("/../cli")});
    // canonicalFilePath takes the ".." out of the path and gives an empty text for a file that
    // does not exist, so an empty result means the tool was not found.
    return QFileInfo(beside.isEmpty() ? QStandardPaths::findExecutable(name) : beside)
        .canonicalFilePath();
}

// Off has no counterpart here and would come out as Daily, so callers deal with index 0 first.
TSchedule chosenSchedule(const TFormSchedule &form)
{
    TSchedule schedule;
    schedule.Period = form.cbPeriod->currentIndex() == 1   ? TSchedule::TPeriod::Hourly
                      : form.cbPeriod->currentIndex() == 3 ? TSchedule::TPeriod::Weekly
                                                           : TSchedule::TPeriod::Daily;
    // The list counts from 0 and the schedule from 1: Mon at index 0 becomes 1, Sun at index 6
    // becomes 7.
    schedule.Weekday = form.cbDay->currentIndex() + 1;
    schedule.Time = form.teTime->time();
    return schedule;
}

} // namespace

TFormSchedule::TFormSchedule()
    : QDialog(nullptr, DialogWindowFlags(true)), edTarget(new QLineEdit(this)),
      btBrowse(new QPushButton(QStringLiteral("..."), this)), cbPeriod(new QComboBox(this)),
      cbDay(new QComboBox(this)), teTime(new QTimeEdit(this)), lbNext(new QLabel(this)),
      btOK(new QPushButton(QStringLiteral("OK"), this)),
      btCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Schedule"));
    edTarget->setObjectName(QStringLiteral("edTarget"));
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    cbPeriod->addItems(kPeriods);
    cbDay->setObjectName(QStringLiteral("cbDay"));
    cbDay->addItems(WeekdayNames());
    teTime->setObjectName(QStringLiteral("teTime"));
    teTime->setDisplayFormat(QStringLiteral("HH:mm"));
    lbNext->setObjectName(QStringLiteral("lbNext"));
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto *target = new QHBoxLayout;
    target->addWidget(edTarget, 1);
    target->addWidget(btBrowse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Target folder:"), target);
    form->addRow(QStringLiteral("Period:"), cbPeriod);
    form->addRow(QStringLiteral("Day:"), cbDay);
    form->addRow(QStringLiteral("Time:"), teTime);
    form->addRow(lbNext);
    form->addRow(buttons);

    connect(btBrowse, &QPushButton::clicked, this, [this] {
        QFileDialog picker(this, QStringLiteral("Select a folder"), edTarget->text());
        SetDialogWindowFlags(&picker, true);
        picker.setFileMode(QFileDialog::Directory);
        picker.setOption(QFileDialog::ShowDirsOnly);
        if (picker.exec() == QDialog::Accepted && !picker.selectedFiles().isEmpty())
            edTarget->setText(picker.selectedFiles().constFirst());
    });
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, &TFormSchedule::ShowChoice);
    connect(cbDay, &QComboBox::currentIndexChanged, this, &TFormSchedule::ShowChoice);
    connect(teTime, &QTimeEdit::timeChanged, this, &TFormSchedule::ShowChoice);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes were filled before the signals were connected, so the state for Off has to be
    // shown by a direct call.
    ShowChoice();
}

void TFormSchedule::ShowChoice()
{
    const int period = cbPeriod->currentIndex();
    // Hourly (1) leaves both fields disabled, Daily (2) needs the time, Weekly (3) the day and the
    // time.
    cbDay->setEnabled(period == 3);
    teTime->setEnabled(period >= 2);
    lbNext->setText(period == 0
                        ? QStringLiteral("Not scheduled.")
                        : QStringLiteral("Next run: ") +
                              NextRunText(chosenSchedule(*this), QDateTime::currentDateTime()));
}

void EditSchedule(DataStore &store, int row, const QString &executableFolder)
{
    const QString idKey = store.ProfileList.GetTokenStr(row, "IDKey");
    const QString name = store.ProfileList.GetTokenStr(row, "Name");
    TFormSchedule form;
    form.edTarget->setText(store.ProfileList.GetTokenStr(row, "LastBackupDir"));
    // The default stands when the profile has no schedule yet, and also when a stored one has no
    // valid time.
    form.teTime->setTime(QTime(2, 0));
    if (const std::optional<TProfileSchedule> current = ReadSchedule(idKey, store.DataFolder())) {
        form.edTarget->setText(current->Target);
        // One is added because Off takes index 0 in the box but is no period of a schedule; the
        // weekday below goes back from 1-based to 0-based.
        form.cbPeriod->setCurrentIndex(int(current->Schedule.Period) + 1);
        form.cbDay->setCurrentIndex(current->Schedule.Weekday - 1);
        if (current->Schedule.Time.isValid())
            form.teTime->setTime(current->Schedule.Time);
    }
    PlaceDialog(&form, ActiveForm());
    if (form.exec() != QDialog::Accepted)
        return;
    // Handled before the checks below, so a schedule can be switched off whatever the target box
    // holds and even when the tool is gone.
    if (form.cbPeriod->currentIndex() == 0) {
        RemoveScheduleUnits(idKey, store.DataFolder());
        return;
    }
    QString problem;
    // An empty result means the target was refused, and `problem` then holds the text to show.
    const QString target = UsableBackupTarget(form.edTarget->text(), problem);
    const QString tool = schedulerTool(executableFolder);
    if (target.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Schedule"), problem);
        return;
    }
    if (tool.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Schedule"),
                          QStringLiteral("fernhold-cli was not found beside Fernhold nor on the "
                                         "PATH: a schedule runs it."));
        return;
    }
    const QStringList command = ScheduledBackupCommand(tool, store.DataFolder(), idKey, target);
    bool enabled = false;
    try {
        enabled = ApplySchedule(idKey, name, chosenSchedule(form), command);
    } catch (const ScheduleRefused &refused) {
        ShowMessageDialog(QStringLiteral("Schedule"), QString::fromUtf8(refused.what()));
        return;
    }
    // False does not mean that writing failed: the units exist, and the message gives the command
    // that enables them.
    if (!enabled)
        ShowMessageDialog(QStringLiteral("Schedule"),
                          QStringLiteral("The schedule is written, but systemctl --user is not "
                                         "available here. Enable it in a session with a user "
                                         "manager:\r\n\r\n") +
                              EnableCommandText(idKey));
}
