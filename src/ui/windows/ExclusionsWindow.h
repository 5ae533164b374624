#pragma once

// The global exclusions window: the patterns that every search of every profile leaves out, one
// per line. Save puts the lines into the store's list, which the searches read directly, and
// writes the file; closing never saves, and closing with unsaved typing asks first.

#include "ui/skin/VistaForm.h"

class DataStore;
class QPlainTextEdit;
class QToolButton;

class TFormExclude : public TVistaForm
{
    Q_OBJECT
public:
    explicit TFormExclude(DataStore &store);

    QPlainTextEdit *MemoExclude;
    QToolButton *sbSave;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void sbSaveClick();

    DataStore &fStore;
};

// The command behind "Global Exclusion".
void ShowGlobalExclusions(DataStore &store);
