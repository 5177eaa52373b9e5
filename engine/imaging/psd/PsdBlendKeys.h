#pragma once

#include <QString>

// The program's blend-mode names against the layered format's layer blend keys and
// layer-effect blend values, both directions from one table.
namespace PsdBlendKeys {

// "norm" for a name outside the table; names compare case-sensitively.
QString layerKey(const QString &programName);
// "Nrml" for a name outside the table.
QString effectValue(const QString &programName);
// "SourceOver" for a key outside the table.
QString programName(const QString &layerKey);
// The name for a layer-effect blend value, its key or its spelled-out identifier; "SourceOver"
// for "Nrml" and values outside the table.
QString programNameOfEffect(const QString &effectValue);

} // namespace PsdBlendKeys
