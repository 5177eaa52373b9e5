#include "CBaseObject.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CanvasTestSupport.h"
#include "GuideManager.h"
#include "IVdControllerApi.h"
#include "PageString.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTouchEvent>
#include <QtTest>

namespace {

// The window as the view sees it: answers are set by the test, calls are recorded.
class ViewHost : public RecordingHost
{
public:
    float getViewScaleValue() override { return scale; }
    int getZoomToolMode() override { return zoomMode; }
    void customViewZoom(float s, bool, bool, QTransform *, bool) override
    {
        calls << QStringLiteral("zoom %1").arg(double(s), 0, 'f', 4);
    }
    void customViewZoomPC(float s, bool, bool, QPointF *) override
    {
        calls << QStringLiteral("zoomPC %1").arg(double(s), 0, 'f', 4);
    }
    void setToolType(int tool, int type, const QString &key) override
    {
        calls << QStringLiteral("setToolType %1 %2 %3").arg(tool).arg(type).arg(key);
    }
    void setMousePress(bool) override {}
    int showMsgBox(const QString &, const QString &text, int buttons, int icon, bool) override
    {
        calls << QStringLiteral("msgBox %1 %2 %3").arg(text).arg(buttons).arg(icon);
        return answer;
    }
    void showAlertDialog(const QString &, const QString &message, const QString &, const QString &) override
    {
        calls << QStringLiteral("alert ") + message;
    }
    void showErrorWithText(const QString &text, const QString &, int) override { calls << QStringLiteral("notice ") + text; }
    CVDRootObject *getSelectedLayerObject() override { return layerObject; }
    void doMenuproConvertToImage(bool select) override { calls << QStringLiteral("convert %1").arg(select); }
    void openExternalDocumentImpl(const QString &path, bool) override
    {
        calls << QStringLiteral("open ") + QFileInfo(path).fileName();
    }
    bool isCutting() override { return false; }
    int getSelectedObjectsNumber() override { return selectedCount; }
    int getSelectedObjectsType() override { return selected ? selected->GetType() : 0; }
    CVDRootObject *getSelectedObject() override { return selected; }
    int getLayerCount() override { return layerCount; }
    int getLayerIndexByObjId(const QString &) override { return layerRow; }
    void adjustObjectByObjId(const QString &id, const QString &key, const QString &value) override
    {
        calls << QStringLiteral("adjust %1 %2 %3").arg(id, key, value);
    }

    float scale = 1.0f;
    int zoomMode = 0;
    int answer = 1;
    CVDRootObject *layerObject = nullptr;
    CVDRootObject *selected = nullptr;
    int selectedCount = 0;
    int layerCount = 0;
    int layerRow = -1;
};

// A painter engine that records what reaches it.
class RecordingPainter : public IVdControllerApi
{
public:
    void setOption(int, bool) override {}
    bool loadResources() override { return true; }
    void setParams(const QVariantMap &, int, const QString &) override {}
    QVariantMap getParams() override { return {}; }
    bool isBusy() override { return false; }
    bool keyEvent(QKeyEvent *) override { return false; }
    bool statusQuery() override { return false; }
    void onFocusLost(int) override {}
    void recognisedShape(const QVariant &, bool, int, const QVector<QPointF> &, double, int) override {}
    void shutdown() override {}
    void release() override {}
    void onDocumentClosed(IDocument *) override {}
    void onViewRemoved(QGraphicsView *) override {}
    void refresh() override {}
    bool isEmpty() override { return true; }
    bool renderImage(QGraphicsView *, int, QImageEx &, QRect, bool, bool, double) override { return false; }
    bool isPainting() override { return true; }
    bool handleEvent(QEvent *event) override
    {
        events << event->type();
        return true;
    }
    QList<QEvent::Type> events;
};

// Counts the presses that reach a scene.
class PressCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::GraphicsSceneMousePress)
            ++presses;
        return false;
    }
    int presses = 0;
};

} // namespace

class tst_canvas_view : public QObject
{
    Q_OBJECT

private:
    CanvasFixture fx;
    ViewHost host;
    CVDGraphicsView *view = nullptr;

    CVDRootObject *addObject(int type)
    {
        auto *obj = new CBaseObject(type, false);
        obj->setSize(QSizeF(40, 30), false, false);
        fx.page->addObject(obj, QPointF(10, 10), false, false);
        return obj;
    }
    void press(Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(50, 50))
    {
        QTest::mousePress(view->viewport(), button, Qt::NoModifier, at);
    }

private slots:
    void init()
    {
        fx.setUp();
        fx.framework->finishConfig(false, 0);
        host = ViewHost();
        host.page = fx.page;
        view = new CVDGraphicsView(&host, nullptr);
        view->resize(400, 300);
        view->setDocument(fx.document);
        view->setPage(fx.page);
    }
    void cleanup()
    {
        delete view;
        view = nullptr;
        fx.tearDown();
    }

    void viewStateRoundTrip()
    {
        fx.framework->setCurrentTool(93, false);
        view->setCursor(Qt::CrossCursor);
        view->saveViewStatus(7);
        view->setCursor(Qt::ArrowCursor);
        view->loadViewStatus();
        QCOMPARE(view->savedToolType(), 93);
        QCOMPARE(view->cursor().shape(), Qt::CrossCursor);
        QVERIFY(host.calls.contains(QStringLiteral("setToolType 7 93 ")));
        QVERIFY(host.calls.first().startsWith(QStringLiteral("zoom ")));
    }

    void infoLabels()
    {
        QLabel position, document;
        view->setInfoLabels(&position, &document);
        CVDRootObject *obj = addObject(3);
        obj->setSize(QSizeF(64, 48), false, false);
        obj->setPos(QPointF(0, 0), false);
        obj->setRotateByCenter(90);
        view->updateInfoLabels(obj, {{QStringLiteral("docName"), QStringLiteral("A")},
                                     {QStringLiteral("docWidth"), 800},
                                     {QStringLiteral("docHeight"), 600}});
        QCOMPARE(position.text(), QStringLiteral("X:0.00 Y:0.00 W:64.00 H:48.00 angle:90.00"));
        QCOMPARE(document.text(), QStringLiteral("A ( 800 * 600 pixel @ undefined dpi )"));
        view->updateInfoLabels(nullptr, {});
        QCOMPARE(position.text(), QString());
    }

    void toolTypeWithoutFramework()
    {
        fx.tearDown();
        QCOMPARE(view->currentToolType(), 91);
        fx.setUp();
        fx.framework->finishConfig(false, 0);
    }

    void placeholderReloadsOnlyOnResize()
    {
        QTemporaryDir dir;
        const QString picture = CVDGraphicsView::placeholderPicturePath(QUrl::fromLocalFile(dir.path() + '/').toString());
        QCOMPARE(picture, dir.path() + QStringLiteral("/pad/draw_large_empty.png"));
        QImage target(1000, 600, QImage::Format_ARGB32);
        target.fill(Qt::black);
        QPainter painter(&target);
        // A missing picture leaves the hint and is tried again on the next paint.
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 1920, 1080), picture);
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 1920, 1080), picture);
        QCOMPARE(view->placeholderLoads(), 2);
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/pad")));
        QImage red(287, 300, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(picture));
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 1920, 1080), picture);
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 1920, 1080), picture);
        QCOMPARE(view->placeholderLoads(), 3);
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 960, 540), picture);
        QCOMPARE(view->placeholderLoads(), 4);
        painter.end();
        // Half the design size: the picture is half as large, centred in the rectangle.
        const int w = int(int(CVDAppSetting::GetInstance()->getObjectWidthRatio() * 287) * 0.5);
        QCOMPARE(target.pixelColor(480, 270), QColor(Qt::red));
        QCOMPARE(target.pixelColor(int((960 - w) * 0.5) + 1, 270), QColor(Qt::red));
        QCOMPARE(target.pixelColor(int((960 - w) * 0.5) - 2, 270), QColor(Qt::black));
    }

    void pageStringEncodesValuesOnce()
    {
        QCOMPARE(encodePageString({{QStringLiteral("objType"), QStringLiteral("7")},
                                   {QStringLiteral("defaultText"), QStringLiteral("a&b=c%d e")}}),
                 QStringLiteral("objType=7&defaultText=a%26b%3Dc%25d%20e"));
    }
};

QTEST_MAIN(tst_canvas_view)
#include "tst_canvas_view.moc"
