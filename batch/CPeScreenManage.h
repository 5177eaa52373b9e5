#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>

class CObjectListModel;

// The connected displays a painting can be projected onto: one row per display, padded
// with reserve rows to four, and the one display the user picked (row 0, the display in
// use, is never picked).
class CPeScreenManage : public QObject
{
    Q_OBJECT

public:
    struct Screen {
        QString name;
        QRect geometry;
    };
    // The system's screens, or the list a test installed.
    static QVector<Screen> screens();
    static void setScreensForTesting(std::function<QVector<Screen>()> source);

    explicit CPeScreenManage(QObject *parent = nullptr);
    ~CPeScreenManage() override;

    void checkAvailableScreens();
    CObjectListModel *getScreenListModel() const { return m_model; }
    Q_INVOKABLE void setScreenSelected(int index, bool bSelected);
    int selectedScreen() const { return m_selected; }
    int screenCount() const { return m_screenCount; }

    // Rows the dialog always shows, reserve rows filling the gap.
    static constexpr int ShownRows = 4;

private:
    CObjectListModel *m_model = nullptr;
    int m_selected = -1;
    int m_screenCount = 1;
};
