#pragma once

#include <QVariant>
#include <QVariantMap>

// Tool records the page reads: the image-select record and the fill of the fill tool.
class CToolSettings
{
public:
    QVariantMap imageSelectParams() const { return m_imageSelect; }
    void mergeImageSelectParams(const QVariantMap &params);
    QVariant fillParam() const { return m_fill; }
    void setFillParam(const QVariant &fill) { m_fill = fill; }

private:
    QVariantMap m_imageSelect;
    QVariant m_fill;
};
