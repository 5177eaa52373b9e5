#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantMap>

// One puzzle cell on the page, drawn by the same renderer that writes the collage file
// from the same parameter map, so the page shows what the file will hold.
class PuzzleCellItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap itemMap READ itemMap WRITE setItemMap NOTIFY itemMapChanged)

public:
    explicit PuzzleCellItem(QQuickItem *parent = nullptr);

    QVariantMap itemMap() const { return m_itemMap; }
    void setItemMap(const QVariantMap &itemMap);

    void paint(QPainter *painter) override;

signals:
    void itemMapChanged();

private:
    QVariantMap m_itemMap;
    // The picture read once per file, not at every repaint.
    QString m_pictureFile;
    QImage m_picture;
};
