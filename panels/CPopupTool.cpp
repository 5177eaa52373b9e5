/*
 * Shows the variants of one tool type as a column of buttons and reports the one clicked. A static
 * table supplies the entries: setToolType() filters it through rebuildItems(), and layoutButtons()
 * then creates, places and labels the buttons. m_items and m_buttons run in parallel, so a
 * button's index is also its entry's index, and onSelectRectangle() relies on that. The host
 * decides whether the tool may be used before selectionShapeChanged goes out, and may delay that
 * answer. The popup hides after a click and closes when it loses activation.
 */
#include "CPopupTool.h"

#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "IPanelHost.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

// Sizes at a ratio of 1; layoutButtons() multiplies them by the ratio from the settings, except
// kIconScale, which is a plain factor.
constexpr double kButtonSide = 48.0;
constexpr double kIconInset = 8.0;
constexpr double kIconScale = 0.8;
// Room around an entry's name, at design size.
constexpr double kLabelGap = 8.0;
constexpr double kLabelEnd = 14.0;

// %1 is the resting background as "r,g,b" and %2 the left padding in pixels; layoutButtons() fills
// them in that order.
const char *const kButtonStyle =
    "QPushButton {border-width: 0px; border-style:outset; background-color: rgb(%1);"
    " color: rgb(230,230,230); text-align: left; padding-left: %2px;}"
    "QPushButton:pressed {background-color: rgb(121,121,121);}"
    "QPushButton:checked {background-color: rgb(127,127,127);}"
    "QPushButton:hover {background-color: rgb(85,85,85);}";

// One variant of a tool. type is matched exactly against m_toolType, key names the button and
// identifies the variant in the signal, and name is a translation key, not the text shown.
struct ItemRow {
    const char *type;
    const char *key;
    const char *icon; // a skin picture, or with a leading "theme:" a name of the icon theme
    const char *name;
};

const char kThemeIcon[] = "theme:";

// Rows of one type appear in the column in the order they have here. A new tool type needs its
// rows in this table before setToolType() can show it.
const ItemRow kItems[] = {
    {"SELECTION", "rectangle", "/right_icon/shape_rectangle.svg", "IDS_SELECT_SHAPE_RECTANGLE_DISTRICT"},
    {"SELECTION", "square", "/right_icon/shape_square.svg", "IDS_SELECT_SHAPE_SQUARE_DISTRICT"},
    {"SELECTION", "circular", "/right_icon/shape_circle.svg", "IDS_SELECT_SHAPE_CIRCULAR_DISTRICT"},
    {"SELECTION", "ellipse", "/right_icon/shape_oval.svg", "IDS_SELECT_SHAPE_ELLIPSE_DISTRICT"},
    {"SELECTION", "diamond", "/right_icon/shape_diamond.svg", "IDS_SELECT_SHAPE_DIAMOND_DISTRICT"},
    {"SELECTION", "star", "/right_icon/shape_star.svg", "IDS_SELECT_SHAPE_STAR_DISTRICT"},
    {"SELECTION", "heart", "/right_icon/shape_love.svg", "IDS_SELECT_SHAPE_HEART_DISTRICT"},
    {"SELECTION", "semicircle", "/right_icon/shape_moon.svg", "IDS_SELECT_SHAPE_SEMICIRCLE_DISTRICT"},
    {"SELECTION", "face", "/right_icon/shape_face.svg", "IDS_SELECT_SHAPE_FACE_DISTRICT"},
    {"LASSO", "magic", "/right_icon/shape_magic_wand.svg", "IDS_SELECT_SHAPE_MAGIC"},
    {"LASSO", "color_range", "/right_icon/shape_color_range.svg", "IDS_SELECT_SHAPE_COLOR_RANGE"},
    {"POLYGON", "lasso", "/right_icon/shape_lasso.svg", "IDS_SELECT_SHAPE_LASSO"},
    {"POLYGON", "polygon", "/right_icon/shape_polygon.svg", "IDS_SELECT_SHAPE_POLYGON"},
    {"POLYGON", "magnetic", "/right_icon/shape_magneticlasso.svg", "IDS_SELECT_SHAPE_MAGNETIC"},
    {"ADJUSTPEN", "finger", "theme:tool-tweak", "IDS_SELECT_ACUPRESSSUREPEN"},
    {"ADJUSTPEN", "clone", "theme:edit-clone", "IDS_SELECT_CLONEPEN"},
    {"ADJUSTPEN", "bright", "theme:high-brightness", "IDS_SELECT_BRIGHTENPEN"},
    {"ADJUSTPEN", "dark", "theme:low-brightness", "IDS_SELECT_DARKENPEN"},
    {"ADJUSTPEN", "blur_filter", "theme:blurimage", "IDS_MODEL_EFFECT_BLUR_PEN"},
    {"ADJUSTPEN", "sharp_filter", "theme:sharpenimage", "IDS_MODEL_EFFECT_SHARPEN_PEN"},
    {"ADJUSTPEN", "erase", "theme:draw-eraser", "IDS_SELECT_ERASERPEN"},
    {"ADJUSTPEN", "restore", "theme:document-revert", "IDS_OBJECT_PHOTO_RECOVERY_PEN"},
    {"ADJUSTPEN", "clean", "theme:run-clean", "IDS_SELECT_CLEAN_PEN"},
    {"DEFORMTOOL", "deform", "/left_icon/freedom_variant.svg", "IDS_BTN_FREE_DEFORM"},
    {"DEFORMTOOL", "free_stretch", "/left_icon/image_beveling_free.svg", "IDS_OBJECT_PHOTO_TRANSFORM_OPTION_FREE"},
    {"DEFORMTOOL", "vertical_stretch", "/left_icon/image_beveling_portrait.svg",
     "IDS_OBJECT_PHOTO_TRANSFORM_OPTION_VERTICAL"},
    {"DEFORMTOOL", "horizontal_stretch", "/left_icon/image_beveling_crosswise.svg",
     "IDS_OBJECT_PHOTO_TRANSFORM_OPTION_HORIZONTAL"},
    {"DEFORMTOOL", "liquefy", "/left_icon/image_liquefy.svg", "IDS_OBJECT_PHOTO_TRANSFORM_OPTION_LIQUEFY"},
};

// Set only by getInstance() and reset when the widget is destroyed, so it does not dangle after
// the parent deletes the popup.
CPopupTool *s_instance = nullptr;

} // namespace

// Parent and host count only in the call that creates the popup; while it exists, later calls
// return it unchanged, with the host it was given first.
CPopupTool *CPopupTool::getInstance(QWidget *parent, IPanelHost *host)
{
    if (!s_instance && parent) {
        s_instance = new CPopupTool(parent, host);
        // The popup dies with its parent; the next parent makes a new one.
        QObject::connect(s_instance, &QObject::destroyed, [] { s_instance = nullptr; });
    }
    return s_instance;
}

CPopupTool::CPopupTool(QWidget *parent, IPanelHost *host)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_host(host)
{
    m_ratioX = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    m_ratioY = m_ratioX;
    setObjectName(QStringLiteral("popupTool"));
    rebuildItems();
    layoutButtons(true);
}

// The same type again keeps the existing buttons. For a new one rebuildItems() must come first, as
// it leaves the empty slots that layoutButtons() fills.
void CPopupTool::setToolType(const QString &type)
{
    if (type == m_toolType)
        return;
    m_toolType = type;
    rebuildItems();
    layoutButtons(true);
}

void CPopupTool::rebuildItems()
{
    QList<PopupToolItem> items;
    for (const ItemRow &row : kItems)
        if (m_toolType == QLatin1String(row.type))
            items.append({QString::fromLatin1(row.name), QString::fromLatin1(row.icon), QString::fromLatin1(row.key)});
    // A type without rows in the table keeps the entries shown before.
    if (!items.isEmpty())
        m_items = items;
    for (QPushButton *button : qAsConst(m_buttons)) {
        if (!button)
            continue;
        button->disconnect();
        delete button;
    }
    m_buttons.clear();
    // A null slot for each entry keeps both lists equally long, even where a hidden entry never
    // gets a button.
    for (int i = 0; i < m_items.size(); ++i)
        m_buttons.append(nullptr);
}

// Pass true only right after rebuildItems(), when the buttons are new. On a relayout they are
// already connected, and a second connection would run onSelectRectangle() twice for each click.
void CPopupTool::layoutButtons(bool connectButtons)
{
    // Each entry shows its name beside its icon; the column is as wide as the longest name.
    CVDTranslator *translator = CVDTranslator::GetInstance();
    QStringList labels;
    int labelWidth = 0;
    for (const PopupToolItem &item : qAsConst(m_items)) {
        labels.append(translator->getString(item.name, QString()));
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(labels.last()));
    }
    // The label width is measured in real pixels and so is not scaled. With ratio 1, margin 0 and
    // a longest label of 100 pixels, side is 48 and the width 48 + 100 + 22 = 170.
    const double side = (2 * m_margin + kButtonSide) * m_ratioX;
    const double width = side + labelWidth + (kLabelGap + kLabelEnd) * m_ratioX;
    const double height = (2 * m_margin + kButtonSide) * m_ratioY;
    const double spacing = 0.0;
    const QString skin = CVDAppSetting::GetInstance()->getSkinPath(false);
    const QString themePrefix = QLatin1String(kThemeIcon);
    double y = 0.0;
    for (int i = 0; i < m_items.size(); ++i) {
        const PopupToolItem &item = m_items.at(i);
        // A hidden entry takes no height, so the ones below move up.
        if (!item.visible)
            continue;
        if (!m_buttons[i]) {
            m_buttons[i] = new QPushButton(this);
            m_buttons[i]->setObjectName(QStringLiteral("popupTool_") + item.key);
        }
        QPushButton *button = m_buttons[i];
        button->setGeometry(int(m_margin), int(m_margin + y), int(width - 2 * m_margin), int(height - 2 * m_margin));
        // With ratio 1 and margin 0 the icon is (48 - 8) * 0.8 = 32 pixels, and the inset (48 -
        // 32) / 2 = 8 leaves the same space to its left as above and below it.
        const int iconSide = int((height - 2 * m_margin - kIconInset * m_ratioY) * kIconScale);
        const int inset = (int(height - 2 * m_margin) - iconSide) / 2;
        button->setStyleSheet(QString::fromLatin1(kButtonStyle)
                                  .arg(item.enabled ? QStringLiteral("51,51,51") : QStringLiteral("160,160,160"))
                                  .arg(inset));
        button->setIcon(item.icon.startsWith(themePrefix) ? QIcon::fromTheme(item.icon.mid(themePrefix.size()))
                                                          : QIcon(skin + item.icon));
        button->setIconSize(QSize(iconSide, iconSide));
        button->setText(QLatin1Char(' ') + labels.at(i));
        button->setToolTip(labels.at(i));
        button->setEnabled(item.enabled);
        y += spacing + (height - 2 * m_margin);
        if (connectButtons)
            connect(button, &QPushButton::clicked, this, &CPopupTool::onSelectRectangle);
    }
    // y now holds the summed row heights: nine selection shapes at ratio 1 and margin 0 give 432.
    setFixedSize(int(width), int(2 * m_margin + y));
}

void CPopupTool::onSelectRectangle()
{
    const int index = m_buttons.indexOf(qobject_cast<QPushButton *>(sender()));
    if (index >= 0 && index < m_items.size() && m_host) {
        const QPointer<CPopupTool> self(this);
        // The host may run this later, after a question to the person. By then the popup may be
        // gone or show a shorter list, hence the guarded pointer and the second index check.
        const auto choose = [self, index] {
            if (!self || index >= self->m_items.size())
                return;
            const PopupToolItem &item = self->m_items.at(index);
            emit self->selectionShapeChanged(self->m_toolType, item.name, item.key, item.icon);
        };
        // True means the tool can be used now. On false nothing is reported here, and the host
        // holds choose for a later Yes.
        if (m_host->adjustLayerWhetherSupportTools(m_toolType, choose))
            choose();
    }
    hide();
}

bool CPopupTool::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate && !isActiveWindow())
        close();
    return QWidget::event(event);
}

// QWidget's handler is what closes a popup on a press outside it, so the attribute has to be set
// before that call.
void CPopupTool::mousePressEvent(QMouseEvent *event)
{
    // The press that closes the popup is not replayed onto the widget below.
    setAttribute(Qt::WA_NoMouseReplay);
    QWidget::mousePressEvent(event);
}

// Left empty because QWidget's version would treat the double click as another press.
void CPopupTool::mouseDoubleClickEvent(QMouseEvent *) {}

// The outer fill is the border and the inner one matches the enabled buttons' background. With a
// margin of 0 the inner fill covers the border entirely.
void CPopupTool::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(27, 27, 27));
    painter.drawRoundedRect(rect(), 0, 0);
    painter.setBrush(QColor(51, 51, 51));
    painter.drawRoundedRect(rect().adjusted(m_margin, m_margin, -m_margin, -m_margin), 0, 0);
}

void CPopupTool::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        close();
        break;
    case QEvent::LanguageChange:
        // Fetches the labels again and fits the column to their new width, keeping the buttons and
        // their connections.
        layoutButtons(false);
        retranslate();
        break;
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            close();
        break;
    default:
        break;
    }
}
