#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariantMap>

// One watermark setting of the batch page and its drawing on a picture. Safe off the GUI
// thread: it paints on QImage only.
class BatchWatermark
{
public:
    static constexpr int kMargin = 20;

    explicit BatchWatermark(const QVariantMap &parameters);

    QString text() const { return m_text; }
    QString picturePath() const { return m_picturePath; }
    bool isImplicit() const { return m_implicit; }
    bool isSudoku() const { return m_sudoku; }
    int fontSize() const { return m_fontSize; }
    int angle() const { return m_angle; }
    double opacity() const { return m_opacity; }
    int sudokuIndex() const { return m_sudokuIndex; }
    // Picture mode once a readable watermark picture was found.
    bool pictureMode() const { return !m_mark.isNull(); }
    // Reads the watermark picture; path is the picture itself or a native document's preview.
    void loadPicture(const QString &path);

    QFont font(int pixelSize) const;
    // The text block's width (the widest line's advance) and height (lines and leadings).
    static QSize measureText(const QString &text, const QFont &font);
    // The top left corner of a text block of size block in cell of a picture of size picture.
    static QPoint sudokuTextOrigin(const QSize &picture, int cell, const QSize &block);
    // The text's pixel size on a picture: kept relative to an 800 × 800 preview.
    static int pixelSizeFor(int basePixelSize, const QSize &sourceSize);

    // Draws the mark; false when the picture could not be converted.
    bool draw(QImage &image, int pixelSize) const;

private:
    int gridCount() const;

    QString m_text;
    QString m_picturePath;
    QImage m_mark;
    bool m_implicit = false;
    bool m_sudoku = true;
    int m_fontSize = 24;
    int m_angle = 0;
    int m_pictureSize = 2;
    double m_opacity = 1.0;
    QColor m_colour;
    QString m_family;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    int m_density = 3;
    int m_sudokuIndex = -1;
};
