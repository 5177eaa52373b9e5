#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>

// Outlines of the drawn shapes, fitted to a frame.
namespace ShapeOutlines {

// Points given as fractions of the frame.
QPainterPath fractions(const QRectF &r, std::initializer_list<QPointF> points, bool closed);
QPainterPath polygon(const QVector<QPointF> &points, bool closed);
QPainterPath rectangle(const QRectF &r);
QPainterPath roundedRectangle(const QRectF &r);
QPainterPath ellipse(const QRectF &r);
QPainterPath circle(const QRectF &r);
QPainterPath square(const QRectF &r);
// Arc, chord and sector over the same span, the open arc, the chord closed straight and
// the sector through the centre.
QPainterPath arc(const QRectF &r);
QPainterPath chord(const QRectF &r);
QPainterPath sector(const QRectF &r);
QPainterPath regular(const QRectF &r, int sides);
QPainterPath star(const QRectF &r, int points);
QPainterPath arrow(const QRectF &r);
QPainterPath doubleArrow(const QRectF &r);
QPainterPath cross(const QRectF &r);

} // namespace ShapeOutlines
