#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The collage written to a file: a canvas of the puzzle's size onto which the cells are
// drawn one by one from the maps the puzzle page builds. The page's cells draw through
// the same layer renderer, so the screen shows what the file will hold.
class PuzzleSaveCanvas
{
public:
    // One cell's drawing parameters, as read from its map.
    struct Item
    {
        QRectF rcWidget;
        QString puzzleType;
        QString jointLayout;
        QStringList regionPath;
        QString imgBgColor;
        QString bgColor;
        QString bgImgFile;
        QString attachImg;
        double imgScale = 0;
        double imgRadius = 0;
        int spacingWidth = 0;
        int frameBorderWidth = 0;
        int jointBgWidth = 0;
        int jointBgHeight = 0;
        QPointF translatePos;
        bool bXMirror = false;
        bool bYMirror = false;
        int nRotate = 0;
        QString imgFile;
        double nScale = 0;
        double nOpacity = 0;
        bool shadowShow = false;
        int shadowHoffset = 0;
        int shadowVoffset = 0;
        int imgCounts = 0;
        int currentIndex = 0;
        QRectF maxRect;
        double rotateAngle = 0;
        double translateX = 0;
        double translateY = 0;
        QRectF sImgRect;
        QRectF dImgRect;
        QSizeF sImgSize;
        int canvasWidth = 0;
        int canvasHeight = 0;
        QPointF drawCenter;

        bool isJoint() const { return puzzleType == QLatin1String("joint"); }
        bool isSmart() const { return puzzleType == QLatin1String("smart"); }
        bool isCreative() const { return puzzleType == QLatin1String("creative"); }
        // The corner radius of the cell's region, in pixels.
        int cornerRadius() const;
    };

    PuzzleSaveCanvas(const QString &fileName, int width, int height);

    void drawItem(const QVariantMap &param);
    // Writes the canvas; false when nothing was drawn or the file could not be written
    // (errorString() then says why).
    bool save();
    QString errorString() const { return m_error; }
    const QImage &image() const { return m_image; }

    static Item readItem(const QVariantMap &param);
    static QRectF readRectF(const QVariantMap &map, const QString &key);
    static QPointF readPointF(const QVariantMap &map, const QString &key);
    static QPainterPath buildRegionPath(const QStringList &region, const QPointF &translatePos, double imgScale,
                                        const QPointF &origin);
    // The cell composed on a layer of its own; itemRect receives where the layer goes on the
    // canvas. Without a picture the item's file is read; a null picture draws none.
    static QImage renderLayer(const Item &item, QRectF *itemRect, const QImage *picture = nullptr);

private:
    void drawBackground();
    void drawItemImage();

    QString m_fileName;
    QSize m_size;
    QImage m_image;
    bool m_firstItem = true;
    Item m_item;
    QString m_error;
};
