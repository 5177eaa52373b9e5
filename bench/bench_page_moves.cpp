// A page moved one place down with the arrow of the page list, on a document of 50 pages
// shown in a list of live thumbnails: the rows following the document by changing only the
// rows whose page changed, against the previous way of clearing and refilling every row.
// Each side does the same move and draws the list once; ours should be well under 1.
#include "BenchEngine.h"
#include "BenchSupport.h"
#include "CMultiPageController.h"
#include "CObjectListModel.h"
#include "CPageThumbnailView.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

namespace {

constexpr int kPages = 50;
constexpr int kMovesPerRun = 20;

// The page list's shape: a thumbnail a row, redrawn when its row is given another page.
const char ListQml[] = R"(
import QtQuick 2.15
import com.lumaroo.PageThumbView 1.0
ListView {
    width: 260; height: 900
    model: pages
    delegate: Item {
        width: 260; height: 180
        property string guid: page_guid
        onGuidChanged: thumb.update()
        PageThumbView { id: thumb; x: 10; y: 10; width: 240; height: 160; pageno: page_no }
    }
}
)";

QVector<CMultiPageController::PageRow> rowsOf(IDocument *document)
{
    QVector<CMultiPageController::PageRow> rows;
    for (IVdPage *page : document->getPages())
        rows.append({page->getPageGuid(), page->getPageSize().width() / page->getPageSize().height()});
    return rows;
}

// The previous way: every row cleared and added again.
void refill(CMultiPageController &pages, IDocument *document)
{
    pages.clearPages();
    const QVector<CMultiPageController::PageRow> rows = rowsOf(document);
    for (int i = 0; i < rows.size(); ++i)
        pages.addPage(i, rows.at(i).aspectRatio);
}

double movesMs(bool rowsOnly)
{
    bench::Engine engine(QSize(800, 600));
    for (int i = 1; i < kPages; ++i) {
        IVdPage *page = engine.document->createPage(0);
        QImage fill(800, 600, QImage::Format_ARGB32_Premultiplied);
        fill.fill(QColor::fromHsv((i * 29) % 360, 180, 220));
        engine.document->insertPage(i, page);
        page->addObject(engine.framework->createObjectFromImage(3, fill, -1, true, page), QPointF(), false, false);
    }
    CMultiPageController pages;
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("pages"), pages.getMultiPageModel());
    QQmlComponent component(view.engine());
    component.setData(ListQml, QUrl());
    auto *list = qobject_cast<QQuickItem *>(component.create(view.rootContext()));
    if (!list)
        qFatal("the list did not load: %s", qPrintable(component.errorString()));
    list->setParentItem(view.contentItem());
    view.resize(260, 900);
    view.show();
    pages.showPages(rowsOf(engine.document));
    view.grabWindow();
    const double ms = bench::timeMs([&] {
        for (int move = 0; move < kMovesPerRun; ++move) {
            // Down on the second row, then on the row it went to: the same pages in view.
            const int from = 1 + move % 2;
            engine.framework->movePages({from}, from + 2, 0);
            if (rowsOnly)
                pages.showPages(rowsOf(engine.document));
            else
                refill(pages, engine.document);
            view.grabWindow();
        }
    });
    delete list;
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenQuick();
    QApplication app(argc, argv);
    qmlRegisterType<CPageThumbnailView>("com.lumaroo.PageThumbView", 1, 0, "PageThumbView");
    const bench::Pairs pairs = bench::alternate([] { return movesMs(true); }, [] { return movesMs(false); });
    bench::report("page moved down, 50 pages in the list", "ms", pairs, "every row refilled (previous way)");
    return 0;
}
