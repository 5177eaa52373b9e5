#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class CVDRootObject;
class IFramework;
class IVdPage;

// Turns pictures and picture files into page objects through the framework's factory.
class CPictureObjects
{
public:
    // The engine's private creation id of the animated image.
    static constexpr int kAnimatedCreateType = 30001;

    static CVDRootObject *fromImage(IFramework *framework, int type, const QImage &image, int subtype, bool flag,
                                    IVdPage *page);
    static CVDRootObject *fromFile(IFramework *framework, int type, const QString &path, int subtype, bool flag,
                                   IVdPage *page);
    static CVDRootObject *animated(IFramework *framework, const QString &path);
    // An image of the page's size in one colour (transparent when empty), placed above the
    // first selected object in its container, else on top of the page.
    static CVDRootObject *blankImage(IFramework *framework, IVdPage *page, const QString &name, const QColor &color,
                                     bool withUndo, bool select, bool empty);
};
