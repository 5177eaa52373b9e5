/*
 * Shared helpers for canvas tests: doubles that record calls, a framework fixture, and functions
 * that produce input for drawing objects. RecordingHost turns each canvas operation into a line of
 * text, which a test fetches and clears with takeCalls. CanvasFixture connects a FactoryNotify to
 * a fresh framework, and its setUp and tearDown must be paired around a test. sendMouse feeds
 * events straight to an object without a scene, while block and hex build byte arrays.
 */
#pragma once

#include "CVdCallback.h"
#include "Framework.h"
#include "ICanvasHost.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"

#include <QDataStream>
#include <QGraphicsSceneMouseEvent>
#include <QStringList>

// Stands in for the main window: records every call the commands make.
class RecordingHost : public ICanvasHost
{
public:
    IVdPage *GetCurrentPage() override { return page; }
    void setObjectRect(CVDRootObject *, const QRect &rect) override
    {
        // The object itself is not recorded, only the rectangle: QRect(1, 2, 3, 4) gives
        // "setObjectRect 1 2 3 4".
        calls << QStringLiteral("setObjectRect %1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    void adjustImageSizeImpl(double wf, double hf, int wt, int ht, int a, int b) override
    {
        // Doubles are written in their short form, so 1.5 reads "1.5" and 2.0 reads "2".
        calls << QStringLiteral("adjustImageSizeImpl %1 %2 %3 %4 %5 %6").arg(wf).arg(hf).arg(wt).arg(ht).arg(a).arg(b);
    }
    void adjustCanvasPosAndSizeImpl(int dx, int dy, double sx, double sy, int w, int h) override
    {
        calls << QStringLiteral("adjustCanvasPosAndSizeImpl %1 %2 %3 %4 %5 %6").arg(dx).arg(dy).arg(sx).arg(sy).arg(w).arg(h);
    }
    void doCutCanvasImpl(int dx, int dy, double sx, double sy, int w, int h) override
    {
        calls << QStringLiteral("doCutCanvasImpl %1 %2 %3 %4 %5 %6").arg(dx).arg(dy).arg(sx).arg(sy).arg(w).arg(h);
    }
    void doCutCanvasScale(int wf, int hf, int wt, int ht) override
    {
        calls << QStringLiteral("doCutCanvasScale %1 %2 %3 %4").arg(wf).arg(hf).arg(wt).arg(ht);
    }
    void rotateCanvasByCommand(bool mirror, bool flip, int angle) override
    {
        // Booleans are written as 1 or 0: a mirror with angle 90 gives "rotateCanvasByCommand 1 0
        // 90".
        calls << QStringLiteral("rotateCanvasByCommand %1 %2 %3").arg(mirror).arg(flip).arg(angle);
    }
    void moveObjectItemRedo(int from, int to) override
    {
        calls << QStringLiteral("moveObjectItemRedo %1 %2").arg(from).arg(to);
    }
    void moveObjectItemUndo(const QVariantList &saved) override
    {
        // Each saved entry becomes objId:zorder in list order, for example "moveObjectItemUndo
        // 7:0,9:1". An empty list leaves the name followed by a space.
        QStringList rows;
        for (const QVariant &v : saved) {
            const QVariantMap m = v.toMap();
            rows << m.value(QStringLiteral("objId")).toString() + ':' + m.value(QStringLiteral("zorder")).toString();
        }
        calls << QStringLiteral("moveObjectItemUndo ") + rows.join(',');
    }

    // Clearing on each call lets a test check undo and redo separately, since a later call returns
    // just what was recorded in between.
    QStringList takeCalls()
    {
        const QStringList taken = calls;
        calls.clear();
        return taken;
    }

    // Set by the test and not deleted here. While it is null, GetCurrentPage returns null.
    IVdPage *page = nullptr;
    QStringList calls;
};

// Records the factory's hooks.
class FactoryNotify : public IFrameworkNotify
{
public:
    void OnObjectCreated(CVDRootObject *obj) override { created << obj; }
    void onPathDrawFinished(CVDRootObject *obj) override { drawn << obj; }
    QList<CVDRootObject *> created;
    QList<CVDRootObject *> drawn;
};

// A framework with the application's factory, one document and its page.
struct CanvasFixture
{
    CVdCallback callback;
    FactoryNotify notify;
    IFramework *framework = nullptr;
    IDocument *document = nullptr;
    IVdPage *page = nullptr;

    void setUp()
    {
        framework = CreateFramework(0);
        framework->setCallback(&callback);
        // Registered before the document is created, so hooks fired during its creation are
        // recorded too.
        framework->registerNotify(&notify);
        document = framework->createDocument(1, QString(), true);
        page = document ? document->getCurrentPage() : nullptr;
    }
    void tearDown()
    {
        // The notifier is detached before the release, so the framework no longer holds it while
        // shutting down. The pointers are then reset because what they refer to belongs to the
        // released framework.
        if (framework)
            framework->registerNotify(nullptr);
        ReleaseFramework();
        framework = nullptr;
        document = nullptr;
        page = nullptr;
        notify.created.clear();
        notify.drawn.clear();
    }
};

// Hands a left-button event to one of the objects' mouse forwarders.
template<class T>
void sendMouse(T *obj, QEvent::Type type, QPointF scenePos)
{
    QGraphicsSceneMouseEvent event(type);
    // Only the scene position is filled in; pos() and lastScenePos() stay at (0, 0), so an object
    // has to work from scene coordinates.
    event.setScenePos(scenePos);
    event.setButton(Qt::LeftButton);
    // buttons() tells what is still held down, which is nothing once the left button is released.
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    if (type == QEvent::GraphicsSceneMousePress)
        obj->mousePressEvent_root(&event);
    else if (type == QEvent::GraphicsSceneMouseMove)
        obj->mouseMoveEvent_root(&event);
    else
        obj->mouseReleaseEvent_root(&event);
}

// fromHex skips characters that are not hex digits, so the text may contain spaces: "01 ff" gives
// two bytes.
inline QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// A value in its stream form, as special properties take it.
template<class T>
QByteArray block(const T &value)
{
    // The C++ type of the value decides the layout, so callers cast where it matters: qint32(108)
    // gives the four bytes 00 00 00 6C, a QPointF two 8-byte doubles.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}
