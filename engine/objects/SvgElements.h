#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Text edits of an SVG document that keep everything else as written.
namespace SvgElements {

constexpr int kMaxMembers = 1000;

// Ids of the drawable elements directly under the root, at most kMaxMembers; elements
// without an id get one (the document is rewritten). False when the document is not
// well-formed XML.
bool topLevelElements(QByteArray &svg, QStringList &ids);
// Appends style declarations to the top-level elements with the given ids.
QByteArray appendStyle(const QByteArray &svg, const QStringList &ids, const QString &declarations);

} // namespace SvgElements
