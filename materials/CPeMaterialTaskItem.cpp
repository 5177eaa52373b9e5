/*
 * Defines the destructor out of line; the members release themselves.
 */
#include "CPeMaterialTaskItem.h"

CPeMaterialTaskItem::~CPeMaterialTaskItem() = default;
