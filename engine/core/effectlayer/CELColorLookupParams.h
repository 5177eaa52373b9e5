#pragma once

#include "CEffectLayerParams.h"

#include <QByteArray>
#include <QString>

// Colour lookup (1020), read from documents of other programs: a three-dimensional colour
// table. Only a table in the cube text form is drawn; the layer keeps every other one
// unchanged. `fileBlock` is the layer's settings as its file holds them.
class CELColorLookupParams : public CEffectLayerParams
{
public:
    CELColorLookupParams();

    // The table file's text and its name.
    QByteArray table;
    QString tableName;
    QByteArray fileBlock;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
