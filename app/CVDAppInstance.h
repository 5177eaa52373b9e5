#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

// Creates and holds the controllers; forwards cloud requests and replies.
class CVDAppInstance : public QObject
{
    Q_OBJECT
public:
    static CVDAppInstance *GetInstance();
    static void ReleaseInstance();

    void init();
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }
    QStringList arguments() const { return m_arguments; }

    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    QWidget *mainWindow() const { return m_mainWindow; }

private:
    CVDAppInstance();
    ~CVDAppInstance() override;

    QStringList m_arguments;
    QPointer<QWidget> m_mainWindow;
};
