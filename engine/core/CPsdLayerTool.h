#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QString>

class QImage;
class CPePsdParser;
class CVDRootObject;
struct PsdGroupData;
struct PsdLayerData;
struct PSDLayerRecord;

// Layered-file layer properties onto page objects: name, blend mode, opacity, fill opacity,
// visibility, lock and a group's expanded state. Clipping is the loader's. Each call
// answers false, leaving the object untouched, without an object.
class CPsdLayerTool
{
public:
    static bool setPsdGroupInfo(CVDRootObject *group, PSDLayerRecord *record, CPePsdParser *parser);
    static bool setPsdLayerInfo(CVDRootObject *obj, PSDLayerRecord *record, CPePsdParser *parser);
    static bool setPsdAdjustLayerInfo(CVDRootObject *obj, PSDLayerRecord *record, CPePsdParser *parser);
    static bool setPsdGroupInfo(CVDRootObject *group, const PsdGroupData &data);
    static bool setPsdLayerInfo(CVDRootObject *obj, const PsdLayerData &data);
    static bool setPsdAdjustLayerInfo(CVDRootObject *obj, const PsdLayerData &data);
    // A stroked shape's blocks as read (JSON: the picture's hash and place, and the blocks),
    // which a save writes back while the object's picture is the one read there.
    static QString keptShapeKey();
    static QByteArray pictureHash(const QImage &picture);
    // The patterns an object uses as read: their file's path to the file's name and identifier.
    static QString keptPatternsKey();
    // A layer style as read (JSON: the style as first held, and the effects block), which a
    // save writes back while the style is that one.
    static QString keptStyleKey();
    // An adjustment or fill layer's settings as read (JSON: the parameters as first held, the
    // block's key and body), which a save writes back while the parameters are those.
    static QString keptSettingsKey();
    // Set on a layer read without a name: the layer list numbers it, the save does not.
    static QString unnamedKey();
    // The record's blocks that nothing here reads (JSON: [key, base64] pairs), and the file's
    // layer id: both go back as read.
    static QString keptBlocksKey();
    // Set on a placed picture: where its layer was read (x, y), which its blocks' corners
    // follow in a save.
    static QString placedPictureKey();
    // The name as the file stores it (the name, then the record's bytes and the Unicode name
    // block's body in base64), which a save writes back while the layer keeps that name.
    static QString readNameKey();
    // The blending ranges as read (base64), which nothing here changes.
    static QString blendingRangesKey();
    // The file's lock bits, which go back while the layer is locked as it was read.
    static QString lockBitsKey();
    static QString layerIdKey();
    // A record's mask parameters as read: flags, density, feather, vector density and feather.
    static QString maskParametersKey();
    // A mask record read without pixels (its default colour and switch, its bytes, whether a
    // channel was listed for it, the layer's place), which goes back while the layer gains no
    // mask of its own.
    static QString emptyMaskKey();
    // Set on a shape or fill whose file draws it from its settings, not its pixels.
    static QString pixelsIrrelevantKey();
    // The block an outline was read from when it is a shape's own.
    static QString outlineBlockKey();
    static QList<QPair<QByteArray, QByteArray>> keptBlocks(const QString &json);
    // Where on the page the offsets of a layer's effect patterns count from: its corner, less
    // the reference point its file keeps for it. A layer's corner is its record's; a fill's,
    // which spans the page, is its record's as read, moved with the layer. The style's offset
    // is the file's phase less this; a save adds it back.
    static QPointF patternOrigin(const CVDRootObject *obj, const QPoint &recordCorner);
    // A fill's corner on the page, from which its effects' patterns are placed.
    static QPointF fillCorner(const CVDRootObject *obj);
};

using CPsdLayerUtil = CPsdLayerTool;
