#pragma once

#include <QtPlugin>

class QPainter;

// Implemented by a view that paints the page itself.
class IOpenglPainter
{
public:
    virtual ~IOpenglPainter() = default;
    virtual void paintOpengl(QPainter *painter) = 0;
};

#define IOpenglPainter_iid "IOpenglPainter"
Q_DECLARE_INTERFACE(IOpenglPainter, IOpenglPainter_iid)
