#include "IconPictures.h"

#include "UiResources.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace
{

QString IconFile(const QString &name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

// Renders the picture anew for each size and state, so icons stay crisp at every scale; a
// disabled button gets a faded copy.
class TSvgIconEngine : public QIconEngine
{
public:
    explicit TSvgIconEngine(const QString &name) : m_name(name) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        QSvgRenderer(IconFile(m_name)).render(painter, rect);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, picture.rect(), mode, state);
        return picture;
    }
    QIconEngine *clone() const override { return new TSvgIconEngine(m_name); }

private:
    QString m_name;
};

} // namespace

QIcon IconOf(const QString &name)
{
    InitUiResources();
    return QIcon(new TSvgIconEngine(name));
}
