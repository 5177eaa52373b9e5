#pragma once

#include "PluginLibrary.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;

// SVG documents drawn by Qt's SVG module, which lives in a plug-in loaded on first use so
// that start-up does not load it. Both sides are built from this tree with one compiler,
// so the plug-in hands out C++ objects.
class SvgRenderer
{
public:
    static constexpr char PluginFile[] = "libsvgrender.so";
    static constexpr char EntryName[] = "inkvaneCreateSvgRenderer";
    using Entry = SvgRenderer *(*)();

    // A renderer without a document; null (with a warning, once) when the plug-in is missing.
    static std::unique_ptr<SvgRenderer> create()
    {
        static const Entry entry = PluginLibrary::entry<Entry>(PluginFile, EntryName);
        return std::unique_ptr<SvgRenderer>(entry ? entry() : nullptr);
    }

    virtual ~SvgRenderer() = default;
    virtual bool load(const QByteArray &bytes) = 0;
    virtual bool loadFile(const QString &path) = 0;
    virtual bool isValid() const = 0;
    virtual bool animated() const = 0;
    virtual QSize defaultSize() const = 0;
    virtual QRectF viewBox() const = 0;
    virtual bool elementExists(const QString &id) const = 0;
    // The element's bounds in document coordinates, its own transform applied.
    virtual QRectF elementBounds(const QString &id) const = 0;
    // The whole document (an empty id) or one element, scaled into target; an empty target
    // stands for the painter's whole device.
    virtual void render(QPainter *painter, const QString &id, const QRectF &target) = 0;
};
