/*
 * Presents one set of current shape values to two kinds of caller: pages use the properties and
 * invokable methods, and code that handles shape objects uses the IShapeToolController overrides.
 * A write through a property takes the setter's default arguments, so a type is saved to the
 * settings, while a stroke or fill value is neither saved nor sent to an object. Pages that want
 * either call the setter with an action. setHost must come first, since the selected object and
 * the dialogs are reached through the host.
 */
#pragma once

#include "IShapeToolController.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class CVDRootObject;
class IPanelHost;

// The shape tool of the editing page: the type a new shape gets, its standard proportions,
// and the stroke and fill, remembered per type in the settings. While a shape object is
// selected every change goes to it with the value from before, so it can undo the change.
class CShapeToolController : public QObject, public IShapeToolController
{
    Q_OBJECT
    Q_INTERFACES(IShapeToolController)
    Q_PROPERTY(int currShapeType READ getCurrShapeType WRITE setCurrShapeType NOTIFY currShapeTypeChanged)
    Q_PROPERTY(QString currShapeName READ getCurrShapeName NOTIFY currShapeNameChanged)
    Q_PROPERTY(QString currShapeIcon READ getCurrShapeIcon NOTIFY currShapeIconChanged)
    Q_PROPERTY(QString currShapeSelectedIcon READ getCurrShapeSelectedIcon NOTIFY currShapeSelectedIconChanged)
    Q_PROPERTY(bool genStandardShape READ isGenStandardShape WRITE setGenStandardShape NOTIFY genStandardShapeChanged)
    Q_PROPERTY(QString currStrokeColor READ getCurrStrokeColor WRITE setCurrStrokeColor NOTIFY currStrokeColorChanged)
    Q_PROPERTY(int currStrokeWidth READ getCurrStrokeWidth WRITE setCurrStrokeWidth NOTIFY currStrokeWidthChanged)
    Q_PROPERTY(int currStrokeStyle READ getCurrStrokeStyle WRITE setCurrStrokeStyle NOTIFY currStrokeStyleChanged)
    Q_PROPERTY(QString currFillColor READ getCurrFillColor WRITE setCurrFillColor NOTIFY currFillColorChanged)
    Q_PROPERTY(bool currShapeEnableFillColor READ getCurrShapeEnableFillColor NOTIFY notifyCurrShapeEnableFillColor)

public:
    // The numbers go into the settings and the shape records and index the name table in the
    // source file, so a new type belongs at the end, together with a name and a higher kLastType.
    enum ShapeType {
        None = -1,
        Rectangle = 0,
        Parallelogram,
        Trapezoid,
        Oval,
        Pie,
        Bow,
        Arc,
        Pencil,
        Line,
        Angle,
        Triangle,
        Pentagon,
        Hexagon,
        Star,
        Arrow,
        ArrowEx
    };
    Q_ENUM(ShapeType)

    // Codes and attribute numbers of the record exchange with shape objects.
    static constexpr int kStrokeCode = 10002;
    // Used for the fill colour alone; stroke colour, width and style share kStrokeCode and are
    // told apart by "current_attribute".
    static constexpr int kFillCode = 10003;
    // Used for reading with GetAttribute: the object answers with its whole record as a map.
    static constexpr int kRecordCode = 10005;
    // Its payload is a single integer, unlike the map sent under the stroke and fill codes.
    static constexpr int kModeAttributeCode = 0;
    static constexpr int kShapeToolMode = 4;

    explicit CShapeToolController(QObject *parent = nullptr);

    // The window the tool acts on; null while none is open.
    void setHost(IPanelHost *host) { m_host = host; }
    IPanelHost *host() const { return m_host; }

    Q_INVOKABLE void doActivateShapeTool();
    // Takes the selected object's values into the controller and signals them; does nothing when
    // the selection is no shape object.
    Q_INVOKABLE void doSelectShapeObject();
    // The tablet layout's shape bar along the window's foot (no desktop page calls it).
    Q_INVOKABLE void showShapeToolbar();
    Q_INVOKABLE bool isShapeToolActivated();
    Q_INVOKABLE bool isShapeObjectMainSelected();
    Q_INVOKABLE QVariantList getShapeTypeList();
    Q_INVOKABLE int getTotalShapeTypeCount();
    Q_INVOKABLE void showShapeTypeSelector(double relativePosX, double relativePosY);
    Q_INVOKABLE void doNotifyShapeTypeSelectorCloseAction();
    Q_INVOKABLE int getCurrShapeType();
    // With saveToSettings false the type becomes current for this session only.
    Q_INVOKABLE void setCurrShapeType(int type, bool saveToSettings = true);
    Q_INVOKABLE QString getCurrShapeName();
    Q_INVOKABLE QString getCurrShapeIcon();
    Q_INVOKABLE QString getCurrShapeSelectedIcon();
    Q_INVOKABLE bool isGenStandardShape();
    Q_INVOKABLE void setGenStandardShape(bool standard, bool saveToSettings = true);
    Q_INVOKABLE QString getCurrStrokeColor();
    // The action says how far the change goes: empty keeps it in the controller, "confirm" stores
    // it for the current type, and any non-empty text sends it to the selected shape object.
    Q_INVOKABLE void setCurrStrokeColor(const QString &strokeColor, const QString &action = QString());
    Q_INVOKABLE int getCurrStrokeWidth();
    Q_INVOKABLE void setCurrStrokeWidth(int strokeWidth, const QString &action = QString());
    Q_INVOKABLE bool isCurrStrokeColorNone();
    Q_INVOKABLE void setCurrStrokeColorNone(bool strokeNone, const QString &action = QString());
    Q_INVOKABLE int getCurrStrokeStyle();
    // Differs from the colour and width setters in that every action but "confirm" records the
    // last style.
    Q_INVOKABLE void setCurrStrokeStyle(int strokeStyle, const QString &action = QString());
    Q_INVOKABLE void showStrokeStyleSelector(double relativePosX, double relativePosY);
    Q_INVOKABLE void doNotifyStrokeStyleSelectorCloseAction();
    Q_INVOKABLE QString getCurrFillColor();
    Q_INVOKABLE void setCurrFillColor(const QString &fillColor, const QString &action = QString());
    Q_INVOKABLE bool isCurrFillColorNone();
    Q_INVOKABLE void setCurrFillColorNone(bool fillNone, const QString &action = QString());
    Q_INVOKABLE bool getCurrShapeEnableFillColor();

    // IShapeToolController, for code that creates and draws shape objects.
    QVariantMap getShapeToolParams() override;
    bool isStandardShapeEnabled() override;
    // Ignores null and objects that are not shapes.
    void setShapeObjectToolMode(int mode, CVDRootObject *object) override;
    // Changes only the flag and tells the pages; the fill colour itself stays.
    void setShapeEnableFillColor(bool enable) override;
    void syncFromSelectedShape() override;

    // Shape objects: what reads and takes the record.
    static bool isShapeObject(CVDRootObject *object);
    // Fills the members without emitting signals, so the caller has to announce the change.
    // Returns false only for null; an unreadable record loads the defaults.
    bool loadFromShapeObject(CVDRootObject *object);
    // Expects the new value to be in the members already, as it sends all of them and not just
    // curValue.
    bool applyAttributeToShapeObject(CVDRootObject *object, int code, int attribute, const QVariant &lastValue,
                                     const QVariant &curValue, const QString &action);

    // Returns 0 to 100, and 100 for text that holds no alpha.
    static int alphaPercentOfColor(const QString &color);
    static QString colorWithAlphaPercent(const QString &color, int percent);

    QString lastStrokeColor() const { return m_lastStrokeColor; }
    int lastStrokeWidth() const { return m_lastStrokeWidth; }
    int lastStrokeStyle() const { return m_lastStrokeStyle; }
    QString lastFillColor() const { return m_lastFillColor; }

signals:
    void currShapeTypeChanged();
    void currShapeNameChanged();
    void currShapeIconChanged();
    void currShapeSelectedIconChanged();
    void genStandardShapeChanged();
    void notifyShapeTypeSelectorCloseAction();
    void currStrokeColorChanged();
    void currStrokeWidthChanged();
    void currStrokeStyleChanged();
    void currFillColorChanged();
    void notifyStrokeStyleSelectorCloseAction();
    void notifyCurrShapeEnableFillColor();

private:
    // The selected layer object when it is a shape object, else null.
    CVDRootObject *selectedShapeObject() const;
    // Does nothing for an empty action or when no shape object is selected.
    void handOver(int code, int attribute, const QVariant &lastValue, const QVariant &curValue,
                  const QString &action);
    void showSelector(const QString &page, double relativePosX, double relativePosY);
    QVariantMap fillParamsWith(const QString &fillColor) const;

    // Not owned and not cleared by itself: whoever closes the window has to call setHost(nullptr).
    IPanelHost *m_host = nullptr;
    // -1 until a type is picked or an object loaded; the settings methods use it as the key for
    // the per-type values.
    int m_shapeType = -1;
    // The table row of the current type, the source of its number, name and icons; empty at first.
    QVariantMap m_typeEntry;
    bool m_genStandardShape = false;
    // The initial values repeat the defaults in the source file, which serve types and records
    // without a saved value; the two should be changed together.
    QString m_strokeColor = QStringLiteral("#FFFF0000");
    int m_strokeWidth = 1;
    int m_strokeStyle = 0;
    QString m_fillColor = QStringLiteral("#00FF0000");
    // The values before the current edit, sent as "lastValue". Loading a shape object does not
    // touch them.
    QString m_lastStrokeColor = QStringLiteral("#FFFF0000");
    int m_lastStrokeWidth = 1;
    int m_lastStrokeStyle = 0;
    QString m_lastFillColor = QStringLiteral("#00FF0000");
    bool m_fillEnabled = true;
    // The record exchanged with shape objects; its keys only grow.
    QVariantMap m_params;
};
