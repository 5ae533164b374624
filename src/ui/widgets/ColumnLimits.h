#pragma once

// Column widths with lower and upper limits for the program's list views: a column the user
// drags narrower or wider than its limits stops at them.

#include <QList>

class QHeaderView;

struct TColumnWidth {
    int Width;
    int Min;
    int Max; // 0: no upper limit
};

// Sets the width of each section and keeps it within its limits from now on.
void SetColumnWidths(QHeaderView *header, const QList<TColumnWidth> &columns);
