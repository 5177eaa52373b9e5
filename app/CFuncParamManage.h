#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class CNetworkUtility;
class CVDFuncConfigModel;

// The service's switches and tuning values for the AI functions, asked for once when the
// main window is built and kept by key for the life of the process.
class CFuncParamManage : public QObject
{
    Q_OBJECT

public:
    static CFuncParamManage *GetInstance();

    // Sends the two parameter queries; each reply is merged on its own.
    void loadSysFuncParam();
    int getCount() const { return m_records.size(); }

    Q_INVOKABLE CVDFuncConfigModel *getFuncConfigByName(const QString &strFuncName) const;
    Q_INVOKABLE bool getFuncEnable(const QString &strFuncName) const;
    Q_INVOKABLE QString getFuncDetail(const QString &strFuncName) const;
    Q_INVOKABLE QString getFuncValue(const QString &strFuncName) const;
    Q_INVOKABLE QString getFuncMemo(const QString &strFuncName) const;

signals:
    void loadSysFuncParamFinished();

public slots:
    void onGetSysFuncParam(int retCode, const QJsonArray &arrParam);

private:
    CFuncParamManage();
    ~CFuncParamManage() override;

    std::unique_ptr<CNetworkUtility> m_client;
    // Owned through parenthood; a replaced record is deleted at once.
    QMap<QString, CVDFuncConfigModel *> m_records;
};
