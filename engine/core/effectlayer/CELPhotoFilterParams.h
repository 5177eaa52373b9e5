#pragma once

#include "CEffectLayerParams.h"

#include <QByteArray>
#include <QColor>

// Photo filter (1017), read from documents of other programs: a colour laid over the
// picture at a density. `fileBlock` is the layer's settings as its file holds them.
class CELPhotoFilterParams : public CEffectLayerParams
{
public:
    CELPhotoFilterParams();

    QColor color;
    double density = 25;
    bool preserveLuminosity = true;
    QByteArray fileBlock;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
