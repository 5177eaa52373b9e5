#pragma once

#include <QString>
#include <QStringList>

// The image library's optional packages (AI functions, offline styles). Packages are
// data only: the switches look for their folders and never load anything.

// The folders that may hold a package; "<folder>/style" holds the styles. Replaces the
// earlier list.
void image_set_package_folders(const QStringList &folders);

// Switches the AI functions on when a package folder exists; answers whether they are on.
bool image_enable_ai();

// Switches the styles on when the AI functions are on and a style folder exists: the
// given one, or when it is empty the first "<folder>/style" found, which it receives.
bool image_enable_stylize(QString &styleFolder);

// Releases the packages: both switches go off until enabled again.
void image_reset_library();
