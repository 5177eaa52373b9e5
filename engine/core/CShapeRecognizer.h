#pragma once

#include <QPointF>
#include <QVector>

// Tells which clean shape a hand-drawn stroke was meant to be: a line, a rectangle, an
// ellipse or a triangle. Closed shapes repeat their first point at the end, so a
// polyline through the points draws them closed.
class CShapeRecognizer
{
public:
    enum Kind { None = 0, Line = 1, Rectangle = 2, Ellipse = 3, Triangle = 4 };
    static constexpr int kMinPoints = 8;
    static constexpr double kMinScore = 0.8;

    struct Result
    {
        int kind = None;
        double score = 0.0; // 0..1, how well the shape fits the stroke
        QVector<QPointF> shape;
    };

    // False for strokes under kMinPoints points, with non-finite points, or whose best
    // fit scores below kMinScore; the result still carries the best score.
    static bool recognize(const QVector<QPointF> &stroke, Result &result);
};
