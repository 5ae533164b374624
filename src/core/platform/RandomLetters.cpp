/*
 * Builds a string of random capitals; a zero or negative count gives an empty one.
 */
#include "RandomLetters.h"

#include <QRandomGenerator>
#include <algorithm>

QString RandomLetters(int count)
{
    QString letters(std::max(count, 0), Qt::Uninitialized);
    for (QChar &c : letters)
        c = QChar(u'A' + QRandomGenerator::global()->bounded(26));
    return letters;
}
