#pragma once

// TFormLogs: the window over the running log. Made once at start-up, right after the main
// window; its creation loads the log (pruned to the most recent dates when "Keep 30 days only"
// is ticked). It is hidden and shown again without losing anything, and shows each line the
// moment a backup run appends it.

#include "ui/skin/VistaForm.h"

class DataStore;
class LogBuffer;
class QCheckBox;
class QPlainTextEdit;
class QToolButton;

class TFormLogs : public TVistaForm
{
    Q_OBJECT
public:
    TFormLogs(LogBuffer &log, DataStore &store);

    // Opens the window without making it modal, in front of the others. A hidden one opens where
    // it was last closed on its screen (also in an earlier run), the first time beside
    // `mainWindow` (as a child window of it) whichever window is active, so that it is found in
    // the same place after a failed run as from the menu.
    void ShowLogs(const QWidget *mainWindow);

    void sbClearClick();
    void cbKeepDaysClick();
    void sbQuitClick();

protected:
    void FormShow() override;

private:
    void ShowAllLines();

    LogBuffer &m_log;
    DataStore &m_store;
    QToolButton *sbQuit = nullptr;
    QToolButton *sbClear = nullptr;
    QCheckBox *cbKeepDays = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
};
