#pragma once

// A confirmation with OK, Cancel and one check box whose state comes back to the caller, such as
// the backup confirmation's choice of using the history.

#include "PlainDialog.h"

class QCheckBox;

class TFormCheckConfirm : public TPlainDialog
{
public:
    TFormCheckConfirm();

    QCheckBox *CheckBox1;
    bool Confirmed = false;

protected:
    void showEvent(QShowEvent *event) override;
};

// True when OK was pressed. `ticked` sets the check box and receives its state however the
// dialog was closed.
bool ShowCheckConfirm(const QString &title, const QString &text, const QString &checkCaption,
                      bool &ticked);
