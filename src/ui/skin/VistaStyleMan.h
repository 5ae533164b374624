#pragma once

// TVistaStyleMan keeps the list of living skinned windows and a style (background picture and
// main-area colour) that they can share, so that one change restyles them all.

#include <QColor>
#include <QImage>
#include <QList>

class TVistaForm;

class TVistaStyleMan
{
public:
    const QImage &SharedStylePicture() const { return FSharedStylePicture; }
    void SetSharedStylePicture(const QImage &picture) { FSharedStylePicture = picture; }
    // An invalid colour means "no shared colour": windows keep their own main-area colour.
    QColor SharedStyleColor() const { return FSharedStyleColor; }
    void SetSharedStyleColor(QColor color) { FSharedStyleColor = color; }
    // New windows start with the shared style.
    bool AllFormSameStyle() const { return FAllFormSameStyle; }

    void AddForm(TVistaForm *form);
    void DelForm(TVistaForm *form);
    // Switches every listed window except `currentForm` to the shared style; a window that fails
    // to restyle keeps its look and the others still change.
    void UpdateAllForms(TVistaForm *currentForm);

private:
    QImage FSharedStylePicture;
    QColor FSharedStyleColor;
    QList<TVistaForm *> FFormList;
    bool FAllFormSameStyle = false;
};

// The one style manager of the application.
TVistaStyleMan &VistaStyleMan();
