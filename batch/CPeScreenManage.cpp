/*
 * Fills a list model with the connected displays and keeps the picked one in step with it.
 * checkAvailableScreens() has to run before a display can be picked: it rebuilds the rows, stores
 * the count and drops the former pick. setScreenSelected() then changes the row's flag and
 * m_selected together.
 */
#include "CPeScreenManage.h"

#include "CObjectListModel.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// These names must match the keys used when rows are appended.
const QString Roles = QStringLiteral("screen_no,screen_name,screen_width,screen_height,is_selected,is_reserve");
const QString SelectedRole = QStringLiteral("is_selected");

// One function object for the whole program, created on first use and returned by reference so
// that it can be replaced.
std::function<QVector<CPeScreenManage::Screen>()> &screenSource()
{
    static std::function<QVector<CPeScreenManage::Screen>()> source;
    return source;
}

} // namespace

QVector<CPeScreenManage::Screen> CPeScreenManage::screens()
{
    if (screenSource())
        return screenSource()();
    QVector<Screen> list;
    for (QScreen *screen : QGuiApplication::screens())
        list.append({screen->name(), screen->geometry()});
    return list;
}

// An empty function brings the system's screens back.
void CPeScreenManage::setScreensForTesting(std::function<QVector<Screen>()> source)
{
    screenSource() = std::move(source);
}

CPeScreenManage::CPeScreenManage(QObject *parent)
    : QObject(parent)
    , m_model(new CObjectListModel)
{
    m_model->initRoles(Roles);
}

CPeScreenManage::~CPeScreenManage()
{
    // The model was created without a parent, so it is freed here.
    delete m_model;
}

void CPeScreenManage::checkAvailableScreens()
{
    const QVector<Screen> list = screens();
    m_screenCount = list.size();
    m_selected = -1;
    m_model->clear();
    // A single display leaves the model empty, though the count is still stored.
    if (list.size() < 2)
        return;
    for (int i = 0; i < list.size(); ++i) {
        m_model->append(QVariantMap{{QStringLiteral("screen_no"), i},
                                    {QStringLiteral("screen_name"), list.at(i).name},
                                    {QStringLiteral("screen_width"), QString::number(list.at(i).geometry.width())},
                                    {QStringLiteral("screen_height"), QString::number(list.at(i).geometry.height())},
                                    {SelectedRole, false},
                                    {QStringLiteral("is_reserve"), false}});
    }
    // Two displays get reserve rows 2 and 3; five displays get none and keep five rows.
    while (m_model->length() < ShownRows) {
        m_model->append(QVariantMap{{QStringLiteral("screen_no"), m_model->length()},
                                    {QStringLiteral("is_reserve"), true}});
    }
}

void CPeScreenManage::setScreenSelected(int index, bool bSelected)
{
    // The limit is the display count, not the row count, so reserve rows are refused: with two
    // displays only index 1 passes.
    if (index <= 0 || index >= m_screenCount)
        return;
    if (bSelected) {
        if (index == m_selected)
            return;
        // The old row is cleared first, so at most one row is marked.
        if (m_selected >= 0)
            m_model->setProperty(m_selected, SelectedRole, false);
        m_model->setProperty(index, SelectedRole, true);
        m_selected = index;
    } else if (index == m_selected) {
        m_model->setProperty(index, SelectedRole, false);
        m_selected = -1;
    }
}
