#pragma once

// TRadioGroup: a framed group of radio buttons chosen by index, one item per line. Setting an
// index of the item count or more selects the last item, so a stored value outside the list
// still shows a choice.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox
{
public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent);

    // The selected item, -1 when none is.
    int ItemIndex() const;
    // A negative index changes nothing.
    void SetItemIndex(int index);
    QRadioButton *Item(int index) const;
    int Count() const;

private:
    QButtonGroup *fButtons;
};
