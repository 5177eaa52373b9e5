#pragma once

#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "PanelNames.h"

#include <QString>

// What the object-editing sources of the tools family share.
namespace ObjectEditing {

// The argument of getChildObjects that asks for a group's direct members.
constexpr int DirectMembers = 3;

using ::translated;

} // namespace ObjectEditing
