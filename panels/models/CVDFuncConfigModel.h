/*
 * Holds one named parameter in memory. The name is fixed at construction; the switch starts off
 * and the three strings start empty until their setters run. The setters store the value without a
 * signal, so a reader has to ask again to notice a change.
 */
#pragma once

#include <QObject>
#include <QString>

// One server-driven function parameter: its switch, value, instruction and memo.
class CVDFuncConfigModel : public QObject
{
    Q_OBJECT

public:
    explicit CVDFuncConfigModel(const QString &name, QObject *parent = nullptr)
        : QObject(parent)
        , m_name(name)
    {
    }

    QString name() const { return m_name; }
    bool isEnable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }
    QString getValue() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    QString instruct() const { return m_instruct; }
    void setInstruct(const QString &instruct) { m_instruct = instruct; }
    QString getMemo() const { return m_memo; }
    void setMemo(const QString &memo) { m_memo = memo; }

private:
    QString m_name;
    bool m_enable = false;
    QString m_value;
    QString m_instruct;
    QString m_memo;
};
