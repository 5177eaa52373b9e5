#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class CObjectListModel;
class IPanelHost;

// The page list of the current document for QML: one row {page_no, aspect_ratio, page_guid} per
// page, and a copy of the current page's row. The main window fills the rows from the
// document; page changes from the list go to the main window, and the rows follow the
// document once it has changed.
class CMultiPageController : public QObject
{
    Q_OBJECT

public:
    static const QString RoleNames;

    // One page of the document, as a row shows it.
    struct PageRow {
        QString guid;
        double aspectRatio = 0;
    };

    explicit CMultiPageController(QObject *parent = nullptr);
    ~CMultiPageController() override;

    // The window the page list acts on; null while none is open.
    void setHost(IPanelHost *host) { m_host = host; }
    IPanelHost *host() const { return m_host; }

    Q_INVOKABLE CObjectListModel *getMultiPageModel() const { return m_pageModel; }
    Q_INVOKABLE CObjectListModel *getMultiPageSelectedModel() const { return m_selectedModel; }
    // The pages go together to the insertion place slot (0..count) of the list as it stands.
    Q_INVOKABLE void movePages(const QList<int> &pages, int slot);
    // One page, so that it ends at index to: the same move.
    Q_INVOKABLE void movePage(int from, int to);
    // The last page is never deleted.
    Q_INVOKABLE void deletePage(int index);
    // The copy goes right after its page.
    Q_INVOKABLE void copyPage(int index);
    Q_INVOKABLE void playPage(int index);

    void addPage(int pageNo, double aspectRatio);
    void clearPages();
    // The rows become the document's pages; only rows whose page changed are touched, so
    // a move or an insert leaves the other rows' thumbnails as they are.
    void showPages(const QVector<PageRow> &pages);
    void markSelectedPage(int index);
    void setPageAspectRatio(int index, double aspectRatio);

private:
    IPanelHost *m_host = nullptr;
    CObjectListModel *m_pageModel = nullptr;
    CObjectListModel *m_selectedModel = nullptr;
};
