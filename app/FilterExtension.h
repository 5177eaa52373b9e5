#pragma once

#include <QString>

// Corrects a chosen file name against the file dialog's selected filter ("Label(*.a *.b)"):
// a name without an extension gets the filter's first one, a name whose extension the
// filter does not list has it replaced. No filter, or one naming no extension, changes nothing.
QString applyFilterExtension(const QString &path, const QString &selectedFilter);
