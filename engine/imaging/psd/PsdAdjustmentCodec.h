#pragma once

#include "PsdAdjustmentData.h"
#include "PsdRecords.h"
#include "PsdValue.h"

#include <QByteArray>

class PsdStream;

// Adjustment and fill blocks ('SoCo', 'GdFl', 'PtFl', 'brit', 'levl', 'curv', 'expA', 'vibA',
// 'hue2', 'hue ', 'blnc', 'blwh', 'nvrt', 'post', 'thrs', 'selc'; 'CgEd' read only) to and from
// PSDAdjustmentData. 'phfl', 'mixr', 'clrL' and 'grdm' give their kind, their bytes kept as read.
namespace PsdAdjustmentCodec {

// The kind a block key stands for; psd_layer_type_normal for other keys.
psd_layer_type kindOf(const QByteArray &key);
// The key this program writes for a kind; empty for kinds it does not write.
QByteArray keyOf(psd_layer_type kind);
// Reads the block's body into `data`; false with the reason left on the stream.
bool read(const QByteArray &key, PsdStream &stream, PSDAdjustmentData &data);
QByteArray write(psd_layer_type kind, const PSDAdjustmentData &data);
// The newer brightness and contrast block ("CgEd"), which carries the formula's flag.
QByteArray writeCurrentBrightness(const PSDAdjustmentData &data);

// Shared with the layer-effect blocks.
PsdValue colorValue(const QColor &color);
QColor colorOf(const PsdValue &value);
PsdValue gradientValue(const PSDGradient &gradient);
PSDGradient gradientOf(const PsdValue &value);
PsdValue patternValue(const PE_Pattern &pattern);
void readPattern(const PsdValue &value, PE_Pattern &pattern);
// 0 linear ... 4 diamond to the format's enumeration and back.
QString gradientTypeValue(int type);
int gradientTypeOf(const QString &value);

} // namespace PsdAdjustmentCodec
