#pragma once

#include "CBaseObject.h"

class CSvgObject;

// One element of an SVG object (type 11500): a handle to pick and restyle it. Its owner
// draws the whole document; the member draws its element only for its own image.
class CSvgMemberObject : public CBaseObject
{
    Q_OBJECT

public:
    CSvgMemberObject(CSvgObject *owner, const QString &elementId);

    QString elementId() const { return m_elementId; }
    CSvgObject *owner() const { return m_owner; }
    void setBounds(const QRectF &bounds);

    // The element follows its owner: a member never moves on its own.
    bool isLocked() const override { return true; }
    QImageEx getImage() override;
    bool SetAttribute(int code, QDataStream &stream, bool withUndo) override;
    bool save(QDataStream &stream) override;
    bool load(QDataStream &) override { return false; }

private:
    CSvgObject *m_owner;
    QString m_elementId;
};
