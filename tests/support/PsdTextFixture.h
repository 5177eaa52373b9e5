#pragma once

// A layered file of one text layer whose pixels are not any layout of its text, so that a
// check tells the file's own pixels from a layout made here.
#include "psd/CPePsdSaver.h"
#include "psd/PsdRecords.h"
#include "psd/PsdTextData.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace PsdTextFixture {

// Text layer "Title" (its type block says "Harbour") at (30, 40), its pixels a 60 x 20 bar
// of `ink`, over an opaque white base "Base"; `name` in place of "Title". Empty, or why the
// file was not written.
inline QString write(const QString &path, const QSize &page = QSize(120, 80), const QColor &ink = Qt::black,
                     const QString &name = QStringLiteral("Title"))
{
    QImage base(page, QImage::Format_ARGB32);
    base.fill(Qt::white);
    QImage bar(60, 20, QImage::Format_ARGB32);
    bar.fill(ink);
    CPePsdSaver saver;
    if (!saver.newPsd(base.width(), base.height(), 4, 8, psd_color_mode_rgb))
        return saver.errorString();
    PSDLayerRecord *text = saver.addImageLayer(name, QPoint(30, 40), bar, true);
    PSDTextData *data = text->addTextData();
    data->text = QStringLiteral("Harbour");
    data->transform[4] = 30;
    data->transform[5] = 55;
    data->textRect = QRect(0, 0, 60, 20);
    saver.addImageLayer(QStringLiteral("Base"), QPoint(0, 0), base, false);
    saver.addCompositeLayer(base);
    saver.setCompositeData();
    return saver.save(path) == CPePsdSaver::SaveOk ? QString() : saver.errorString();
}

} // namespace PsdTextFixture
