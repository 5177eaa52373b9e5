/*
 * Brings the engine up in a constructor and releases it in the destructor, so a benchmark needs
 * just one local object. The framework comes first, then the document made from it, then that
 * document's page.
 */
#pragma once

// A running engine with one document of a given page size, as the benchmarks begin.
#include "CImageKindsCallback.h"
#include "CVDRootObject.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

namespace bench {

struct Engine {
    // Outlives the framework that points to it, as members are destroyed after the destructor's
    // body.
    CImageKindsCallback callback;
    IFramework *framework = nullptr;
    IDocument *document = nullptr;
    IVdPage *page = nullptr;

    explicit Engine(QSize size)
    {
        framework = CreateFramework(0);
        framework->setCallback(&callback);
        framework->setScreenSize(size.width(), size.height());
        document = framework->createDocument(1, QString(), true);
        document->setDocumentSize(size.width(), size.height());
        page = document->getCurrentPage();
        page->setPageSize(QSizeF(size));
    }
    ~Engine() { ReleaseFramework(); }
    // A copy would release the framework a second time.
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    CVDRootObject *addImage(const QImage &image, QPointF pos = QPointF())
    {
        CVDRootObject *obj = framework->createObjectFromImage(3, image, -1, true, page);
        page->addObject(obj, pos, false, false);
        return obj;
    }
};

} // namespace bench
