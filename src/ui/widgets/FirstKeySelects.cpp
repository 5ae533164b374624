/*
 * Watches a view's key presses through an event filter and turns the first moving key into a
 * selection of the current row. The filter keeps no state of its own: it asks the selection model
 * at each key, so it acts again whenever the selection has been emptied.
 */
#include "FirstKeySelects.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace
{

class TFirstKeySelects : public QObject
{
public:
    TFirstKeySelects(QAbstractItemView *view, std::function<void()> selected)
        : QObject(view), fView(view), fSelected(std::move(selected))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // With a selection, or with no current row to select, the key goes on to the view as
        // usual.
        if (watched != fView || event->type() != QEvent::KeyPress || !fView->selectionModel() ||
            fView->selectionModel()->hasSelection() || !fView->currentIndex().isValid())
            return false;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            fView->selectionModel()->select(fView->currentIndex(),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
            if (fSelected)
                fSelected();
            // The key ends here; passed on, it would also move the current row, and the neighbour
            // would end up selected.
            return true;
        default:
            return false;
        }
    }

private:
    QAbstractItemView *fView;
    std::function<void()> fSelected;
};

} // namespace

void FirstKeySelectsCurrentRow(QAbstractItemView *view, std::function<void()> selected)
{
    // Not a leak: the view is the filter's parent and deletes it.
    new TFirstKeySelects(view, std::move(selected));
}
