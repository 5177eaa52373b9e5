#pragma once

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
};
