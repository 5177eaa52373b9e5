#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>

#include <memory>

// Kinetic movement after a drag: measures the drag's speed and, once released, emits
// shrinking movement steps until the picture comes to rest.
class VelocityTracker : public QObject
{
    Q_OBJECT
public:
    enum State { Resting = 0, Tracking = 1, Gliding = 2, Slowing = 3 };

    explicit VelocityTracker(QObject *parent = nullptr);
    ~VelocityTracker() override;

    void press(const QPoint &pos);
    void move(const QPoint &pos);
    void release();
    bool isMoving() const;
    void stop();
    int state() const;
    QPoint velocity() const;

signals:
    void changedDelta(QPoint delta);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    QBasicTimer ticker;
};
