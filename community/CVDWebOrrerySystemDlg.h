#pragma once

#include "WebDialogFrame.h"

#include <functional>

class QShortcut;

// The partner web system's dialog. One process-wide instance exists at a time; it releases
// itself when the user closes it, so holders keep it through a QPointer.
class CVDWebOrrerySystemDlg : public WebDialogFrame
{
    Q_OBJECT

public:
    using Factory = std::function<CVDWebOrrerySystemDlg *(int width, int height, const QString &name, bool dragEnabled)>;

    CVDWebOrrerySystemDlg(int width, int height, const QString &name, bool dragEnabled);
    ~CVDWebOrrerySystemDlg() override;

    static CVDWebOrrerySystemDlg *getInstance(int width, int height, const QString &name, bool dragEnabled);
    static void releaseInstance();
    // Owners make their own dialogs here, through the factory tests may set.
    static CVDWebOrrerySystemDlg *create(int width, int height, const QString &name, bool dragEnabled);
    static void setFactory(Factory factory);

    // Escape closes the dialog as its close button does (the cloud space); the partner pages
    // keep it for themselves.
    void setClosesOnEscape(bool closes);

    virtual void loadUrl(const QString &url, const QString &ignored);
    virtual void runJavaScript(const QString &script);
    virtual QUrl url() const;

signals:
    void webLoadFinished();
    void onCloseDlg();

public slots:
    void onButtonClose() override;
    void onLoadFinished(bool loadDone);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    QRect viewGeometry(int innerWidth, int innerHeight, double scale) const override;

private:
    void releaseIfInstance();

    QShortcut *m_escape = nullptr;
};
