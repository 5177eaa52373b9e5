#pragma once

#include <QObject>

class CVDRootObject;
class ICanvasHost;

// Lines the selected objects up against a reference object or spreads them evenly,
// as one undoable step.
class CObjectManager : public QObject
{
public:
    explicit CObjectManager(ICanvasHost *host);

    void alignObjects(CVDRootObject *reference, const QString &mode);

private:
    ICanvasHost *m_host = nullptr;
};
