/*
 * Applies one look to the registered windows. The list holds plain pointers and owns no form, so
 * each form must leave through DelForm before it is destroyed.
 */
#include "VistaStyleMan.h"

#include "VistaForm.h"

void TVistaStyleMan::AddForm(TVistaForm *form)
{
    if (!FFormList.contains(form))
        FFormList.append(form);
}

void TVistaStyleMan::DelForm(TVistaForm *form)
{
    FFormList.removeAll(form);
}

void TVistaStyleMan::UpdateAllForms(TVistaForm *currentForm)
{
    // Walks a copy, so list changes during restyling do not invalidate the iteration.
    for (TVistaForm *form : QList<TVistaForm *>(FFormList)) {
        if (form == currentForm)
            continue;
        try {
            if (form->UseSharedColor() && FSharedStyleColor.isValid())
                form->PaintMainArea(FSharedStyleColor);
            else
                form->RestoreBackColor();
            form->SetUseSharedStyle(true, false);
        } catch (...) {
        }
    }
}

TVistaStyleMan &VistaStyleMan()
{
    static TVistaStyleMan manager;
    return manager;
}
