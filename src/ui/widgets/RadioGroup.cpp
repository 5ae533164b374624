/*
 * Keeps the choice in a button group whose ids are the item indexes, so the group answers every
 * lookup by index.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), fButtons(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    // Narrow side margins leave the item texts the room of the whole frame.
    layout->setContentsMargins(8, layout->contentsMargins().top(), 4,
                               layout->contentsMargins().bottom());
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        // The id has to be given: without one the group assigns negative ids of its own.
        fButtons->addButton(button, i);
        layout->addWidget(button);
    }
}

int TRadioGroup::ItemIndex() const
{
    return fButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // With 3 items, index 7 becomes 2. A negative index, or any index in an empty group, finds no
    // button and is ignored.
    if (QAbstractButton *button = fButtons->button(std::min(index, Count() - 1)))
        button->setChecked(true);
}

QRadioButton *TRadioGroup::Item(int index) const
{
    // The cast holds because the constructor adds only radio buttons; an unknown index gives null.
    return static_cast<QRadioButton *>(fButtons->button(index));
}

int TRadioGroup::Count() const
{
    return int(fButtons->buttons().size());
}
