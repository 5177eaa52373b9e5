#pragma once

#include <QObject>

// The export dialog's straw cursor for picking the transparent colour.
class CVDAnimatedController : public QObject
{
    Q_OBJECT

public:
    explicit CVDAnimatedController(QObject *parent = nullptr);
    ~CVDAnimatedController() override;

    Q_INVOKABLE void setStrawCursor(bool bSet);

private:
    bool m_straw = false;
};
