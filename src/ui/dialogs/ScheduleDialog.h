#pragma once

// "Schedule...": when a profile backs itself up, and into which folder. A plain dialog with the
// target (a local folder, or an rclone remote and a folder on it, "name:folder"), the period (Off,
// Hourly, Daily, Weekly), the day and the time, and the next run the choice gives. On OK the
// schedule is written as systemd user units running fernhold-cli (or removed, for Off), as
// `fernhold-cli schedule` does.

#include <QDialog>

class DataStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TFormSchedule : public QDialog
{
public:
    TFormSchedule();

    QLineEdit *edTarget;
    QPushButton *btBrowse;
    QComboBox *cbPeriod; // Off, Hourly, Daily, Weekly
    QComboBox *cbDay;    // Mon .. Sun
    QTimeEdit *teTime;
    QLabel *lbNext;
    QPushButton *btOK;
    QPushButton *btCancel;

private:
    // The day and the time only where the period has them, and the next run it gives.
    void ShowChoice();
};

// The command behind "Schedule...": the schedule of the profile at `row`, changed on OK.
// `executableFolder` is where the program runs from: the scheduled units run the fernhold-cli
// beside it (or the one on the PATH).
void EditSchedule(DataStore &store, int row, const QString &executableFolder);
