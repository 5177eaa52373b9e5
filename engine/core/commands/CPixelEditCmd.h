#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QRect>

class CVDRootObject;

// A change of an object's pixels inside one rectangle (id 1101). Both states are kept
// as compressed raw rows, so undo and redo give back the exact bytes.
class CPixelEditCmd : public CWbUndoCmd
{
public:
    // The object already shows `after`; the first redo does nothing.
    CPixelEditCmd(CVDRootObject *obj, const QRect &rect, const QImage &before, const QImage &after,
                  const QString &nameId);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Pixels; }

    static QByteArray pack(const QImage &image);
    static QImage unpack(const QByteArray &packed, const QSize &size, QImage::Format format);

private:
    void apply(const QByteArray &packed);

    CVDRootObject *m_obj;
    QPointer<QObject> m_objGuard; // m_obj is followed only while this holds
    QRect m_rect;
    QImage::Format m_format;
    QByteArray m_before;
    QByteArray m_after;
    bool m_firstRedo = true;
};
