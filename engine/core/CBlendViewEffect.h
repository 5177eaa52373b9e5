#pragma once

#include <QGraphicsEffect>

class CVDRootObject;

// In views, a group that is not pass-through draws its members through one buffer, a
// masked object loses what its mask hides, and an object with a kernel blend mode mixes
// with what the page shows below it, the way renders do.
class CBlendViewEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit CBlendViewEffect(CVDRootObject *obj);

    // Gives obj the effect when its blend mode needs one, takes it away when not; an
    // effect of another kind stays.
    static void updateFor(CVDRootObject *obj);

protected:
    void draw(QPainter *painter) override;

private:
    CVDRootObject *m_obj;
};
