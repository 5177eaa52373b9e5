#pragma once

#include "WebDialogFrame.h"

#include <functional>

// A frameless dialog around a plain web view, made for one use by its owner.
class CVDWebDlg : public WebDialogFrame
{
    Q_OBJECT

public:
    using Factory = std::function<CVDWebDlg *(int width, int height, const QString &businessId, bool dragEnabled)>;

    CVDWebDlg(int width, int height, const QString &businessId, bool dragEnabled);

    // Owners make their dialogs here, so that tests can hand in recording ones.
    static CVDWebDlg *create(int width, int height, const QString &businessId, bool dragEnabled);
    static void setFactory(Factory factory);

    virtual void loadUrl(const QString &url, const QString &javaScript);
    virtual QUrl url() const;

signals:
    void webLoadFinished(const QString &businessId);

public slots:
    void onButtonClose() override;
    void onLoadFinished(bool loadDone);

protected:
    QRect viewGeometry(int innerWidth, int innerHeight, double scale) const override;

private:
    QString m_script;
};
