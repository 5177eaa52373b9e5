#pragma once

#include <QRect>
#include <QVariantList>

class CVDRootObject;
class IVdPage;

// What the edit commands and the alignment manager need of the main window.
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
};
