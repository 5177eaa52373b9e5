#include "CVdCallback.h"
#include "CVdScribbleObj.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

// A pen stroke drawn on a page through the framework, stored in a native document and read back.
class tst_canvas_pagestroke : public QObject
{
    Q_OBJECT

private:
    CVdCallback callback;
    QTemporaryDir dir;

    static void send(QGraphicsScene *scene, QEvent::Type type, QPointF pos)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(pos);
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        QCoreApplication::sendEvent(scene, &event);
    }

private slots:
    void cleanup() { ReleaseFramework(); }

    void penStrokeSurvivesANativeDocument()
    {
        IFramework *framework = CreateFramework(0);
        framework->setCallback(&callback);
        framework->setScreenSize(400, 300);
        IDocument *document = framework->createDocument(1, QStringLiteral("Strokes"), true);
        IVdPage *page = document->getCurrentPage();
        framework->setCurrentTool(100, false);

        QGraphicsScene *scene = page->getScene();
        send(scene, QEvent::GraphicsSceneMousePress, QPointF(100, 100));
        for (const QPointF &p : {QPointF(120, 110), QPointF(150, 130), QPointF(180, 120)})
            send(scene, QEvent::GraphicsSceneMouseMove, p);
        send(scene, QEvent::GraphicsSceneMouseRelease, QPointF(200, 140));

        QCOMPARE(page->getObjects().size(), 1);
        auto *stroke = dynamic_cast<CVdScribbleObj *>(page->getObjects().first());
        QVERIFY(stroke);
        QCOMPARE(stroke->GetType(), 1020);
        QVERIFY(stroke->isCreateFinished());
        QVERIFY(stroke->trackingPoints().size() >= 2);
        const QVector<QPoint> points = stroke->trackingPoints();
        const QPointF pos = stroke->getPos();

        const QString path = dir.filePath(QStringLiteral("strokes.pvd"));
        QCOMPARE(document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        const QList<CVDRootObject *> objects = loaded->getCurrentPage()->getObjects();
        QCOMPARE(objects.size(), 1);
        auto *back = dynamic_cast<CVdScribbleObj *>(objects.first());
        QVERIFY(back);
        QCOMPARE(back->GetType(), 1020);
        QCOMPARE(back->trackingPoints(), points);
        QCOMPARE(back->getPos(), pos);
    }
};

QTEST_MAIN(tst_canvas_pagestroke)
#include "tst_canvas_pagestroke.moc"
