/*
 * Sets the starting widths first and connects the limiter afterwards, so the limiter never sees
 * those first widths.
 */
#include "ColumnLimits.h"

#include <QHeaderView>
#include <algorithm>

void SetColumnWidths(QHeaderView *header, const QList<TColumnWidth> &columns)
{
    for (int section = 0; section < columns.size(); ++section)
        header->resizeSection(section, columns[section].Width);
    // The handler outlives this call, so it keeps its own copy of the limits.
    QObject::connect(header, &QHeaderView::sectionResized, header,
                     [header, columns](int section, int, int newSize) {
                         if (section >= columns.size())
                             return;
                         const TColumnWidth &limits = columns[section];
                         // Without a maximum the new width is its own upper bound, raised to Min
                         // to keep the range ordered: Min 50 and a drag to 30 give 50 to 50.
                         const int upper =
                             limits.Max > 0 ? limits.Max : std::max(newSize, limits.Min);
                         const int allowed = std::clamp(newSize, limits.Min, upper);
                         // Resizing here emits sectionResized again, but with an allowed width, so
                         // the second pass changes nothing.
                         if (allowed != newSize)
                             header->resizeSection(section, allowed);
                     });
}
