/*
 * Sends a drag enter and then a drop straight to the QWindow, both sharing one QMimeData, and
 * gives up if the enter is refused.
 */
#include "DropFiles.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>

bool DropLocalPaths(QWidget *over, QPoint at, const QStringList &paths)
{
    // Null until the top-level window has been created natively.
    QWindow *window = over->window()->windowHandle();
    if (!window)
        return false;
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    // Events sent to the window need its coordinates: (5, 5) in a widget at (10, 20) becomes (15,
    // 25).
    const QPointF point = over->mapTo(over->window(), at);
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}
