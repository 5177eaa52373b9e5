#pragma once

#include <QStringList>

class IFramework;

// psd-page <in.psd> <out-folder>: the file opened as the window opens it (text as its
// pictures), and the page as the view shows it (view.png, the scene at 100 % over a clear
// page) and as the PNG export writes it (export.png); composite.png is the file's own
// picture where it stores a real one. Each is over white, as they are compared. Prints
// one JSON line: the page's size, whether the composite is real, and the kinds of layer
// and block the file holds that the page does not draw.
namespace PsdPageCommand {

int run(IFramework *framework, const QStringList &args);

} // namespace PsdPageCommand
