#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVariantList>

class CVDRootObject;
class IVdPage;

// What the canvas view, its menu, the edit commands and the alignment manager need of
// the main window. The view's calls answer neutrally by default so that a stand-in only
// overrides what it records.
class ICanvasHost
{
public:
    virtual ~ICanvasHost() = default;

    virtual IVdPage *GetCurrentPage() = 0;
    virtual void setObjectRect(CVDRootObject *object, const QRect &rect) = 0;
    virtual void adjustImageSizeImpl(double widthFrom, double heightFrom, int widthTo, int heightTo, int valueA,
                                     int valueB) = 0;
    virtual void adjustCanvasPosAndSizeImpl(int dx, int dy, double scaleX, double scaleY, int width, int height) = 0;
    virtual void doCutCanvasImpl(int dx, int dy, double scaleX, double scaleY, int width, int height) = 0;
    virtual void doCutCanvasScale(int widthFrom, int heightFrom, int widthTo, int heightTo) = 0;
    virtual void rotateCanvasByCommand(bool mirror, bool flip, int angle) = 0;
    virtual void moveObjectItemRedo(int fromRow, int toRow) = 0;
    virtual void moveObjectItemUndo(const QVariantList &savedZorders) = 0;

    // ---- Canvas view: zoom and view state ----
    virtual void getZoomRange(float &minScale, float &maxScale)
    {
        minScale = 0.01f;
        maxScale = 200.0f;
    }
    virtual float getViewScaleValue() { return 1.0f; }
    // 0 off, 1 zoom in, 2 zoom out; 0 while the zoom tool is suspended.
    virtual int getZoomToolMode() { return 0; }
    virtual void customViewZoom(float, bool, bool, QTransform *, bool) {}
    virtual void customViewZoomPC(float, bool, bool, QPointF *) {}
    virtual bool getFilterState() { return false; }
    // The focus-blur preview follows a zoom or pan (updateFocusBlurOffsetXY, gmicRecoryEffect).
    virtual void notifyFilterViewChanged() {}
    virtual void setToolType(int, int, const QString &) {}
    virtual void setMousePress(bool) {}
    virtual QSize getMainWindowSize() { return QSize(); }
    virtual bool showDialog(const QString &, const QString &, bool, int, int, int, int, bool) { return false; }

    // The user's saved tool choices (text parameters among them).
    virtual QVariantMap getUserOperRecord() { return QVariantMap(); }

    // ---- Canvas view: objects, documents and commands ----
    virtual CVDRootObject *getSelectedLayerObject() { return nullptr; }
    virtual void doMenuproConvertToImage(bool) {}
    virtual void doMenuSaveAsImageFile(bool) {}
    virtual void openExternalDocumentImpl(const QString &, bool) {}
    virtual void undo() {}
    virtual void redo() {}

    // ---- Canvas context menu ----
    virtual bool isCutting() { return false; }
    virtual int getSelectedObjectsNumber() { return 0; }
    virtual int getSelectedObjectsType() { return 0; }
    virtual CVDRootObject *getSelectedObject() { return nullptr; }
    virtual void getChildObjects(CVDRootObject *, QList<CVDRootObject *> &) {}
    virtual bool canMergeSelectObjects() { return false; }
    virtual int getSelectLayerGroupLockState() { return 0; }
    // The layer list's row count and the row of an object id (-1 when absent).
    virtual int getLayerCount() { return 0; }
    virtual int getLayerIndexByObjId(const QString &) { return -1; }
    virtual void doMenuFormatLayertop() {}
    virtual void doMenuFormatLayerup() {}
    virtual void doMenuFormatLayerdown() {}
    virtual void doMenuFormatLayerbottom() {}
    virtual void deleteLayer() {}
    virtual void adjustObjectByObjId(const QString &, const QString &, const QString &) {}
    virtual void doMenuCreateGuide() {}
};
