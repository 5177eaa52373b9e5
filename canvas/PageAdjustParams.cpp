/*
 * Converts the parameter block to and from bytes, with one method serving both directions. Ten
 * qint32 values and two doubles make 56 bytes, and the write and read lists must keep the same
 * order and types.
 */
#include "PageAdjustParams.h"

#include <QDataStream>
#include <QIODevice>

bool PageAdjustParams::serialize(PageAdjustParams &block, QByteArray &bytes, bool write)
{
    if (write) {
        bytes.clear();
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << qint32(block.offsetX) << qint32(block.offsetY) << block.scaleX << block.scaleY
               << qint32(block.widthA) << qint32(block.heightA) << qint32(block.widthB) << qint32(block.heightB)
               << qint32(block.valueC) << qint32(block.valueD) << qint32(block.valueE) << qint32(block.valueF);
        return stream.status() == QDataStream::Ok;
    }
    QDataStream stream(bytes);
    // Reading goes into locals, and the block is assigned only after the status check, so short
    // data cannot leave it half filled.
    qint32 ox = 0, oy = 0, wa = 0, ha = 0, wb = 0, hb = 0, c = 0, d = 0, e = 0, f = 0;
    double sx = 0.0, sy = 0.0;
    stream >> ox >> oy >> sx >> sy >> wa >> ha >> wb >> hb >> c >> d >> e >> f;
    if (stream.status() != QDataStream::Ok)
        return false;
    block = PageAdjustParams{ox, oy, sx, sy, wa, ha, wb, hb, c, d, e, f};
    return true;
}
