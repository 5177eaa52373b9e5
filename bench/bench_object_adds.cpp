// Adding objects to a page, loading a document of them, deleting them all and reporting
// selections: 16,000 objects against 2,000 in the same run. Linear work gives a ratio of
// about 8; the growth check allows 10.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>

namespace {

constexpr int kSmall = 2000;
constexpr int kLarge = 16000;

struct Session : bench::Engine {
    Session() : bench::Engine(QSize(2000, 1500)) {}

    QList<CVDRootObject *> make(int count)
    {
        QList<CVDRootObject *> objs;
        for (int i = 0; i < count; ++i) {
            QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
            objs.append(framework->createObjectFromImage(3, image, -1, true, page));
        }
        return objs;
    }
};

QPointF spot(int i) { return QPointF((i * 7) % 1900, (i * 13) % 1400); }

double addMs(int count)
{
    Session s;
    const QList<CVDRootObject *> objs = s.make(count);
    return bench::timeMs([&] {
        for (int i = 0; i < count; ++i)
            s.page->addObject(objs.at(i), spot(i), false, false);
    });
}

double loadMs(int count)
{
    const QString path = bench::scratchDir() + QStringLiteral("/objects%1.pvd").arg(count);
    {
        Session s;
        const QList<CVDRootObject *> objs = s.make(count);
        for (int i = 0; i < count; ++i)
            s.page->addObject(objs.at(i), spot(i), false, false);
        if (s.document->saveToFile(path, 0, 0, false, false) != 1)
            qFatal("could not save %s", qPrintable(path));
    }
    Session s;
    return bench::timeMs([&] { s.document->loadFile(path, true); });
}

double deleteMs(int count)
{
    Session s;
    const QList<CVDRootObject *> objs = s.make(count);
    for (int i = 0; i < count; ++i)
        s.page->addObject(objs.at(i), spot(i), false, false);
    // What happens between the adds and a later delete: the event loop's turn (the scene
    // polishes its new items) and a paint of the page (which indexes them).
    QCoreApplication::processEvents();
    QImage view(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&view);
    s.page->getScene()->render(&painter, QRectF(view.rect()), s.page->getPageRect());
    return bench::timeMs([&] {
        if (!s.page->deleteObjects(objs, true))
            qFatal("could not delete");
    });
}

double selectMs(int count)
{
    Session s;
    const QList<CVDRootObject *> objs = s.make(count);
    for (int i = 0; i < count; ++i)
        s.page->addObject(objs.at(i), spot(i), false, false);
    return bench::timeMs([&] {
        for (CVDRootObject *obj : objs)
            s.page->selectObject(obj);
        s.page->selectAll();
        s.page->clearSelection();
    });
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const struct {
        const char *name;
        double (*run)(int);
    } rows[] = {{"growth: add 16000 objects", addMs},
                {"growth: load 16000 objects", loadMs},
                {"growth: delete 16000 objects", deleteMs},
                {"growth: select 16000 objects", selectMs}};
    for (const auto &row : rows) {
        const bench::Pairs pairs = bench::alternate([&] { return row.run(kLarge); }, [&] { return row.run(kSmall); });
        bench::report(row.name, "ms", pairs, "the same for 2000 (at most 10x)");
    }
    return 0;
}
