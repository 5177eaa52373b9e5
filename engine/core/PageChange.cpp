/*
 * Builds a change message from an object or a page, leaving areas and generation for the reporter
 * to fill.
 */
#include "PageChange.h"

#include "CBaseObject.h"
#include "IDocument.h"
#include "IVdPage.h"

PageChange PageChange::of(const CBaseObject *object)
{
    // The tree's page serves when GetPage gives none.
    const IVdPage *page = object ? (object->GetPage() ? object->GetPage() : object->treePage()) : nullptr;
    return of(page);
}

PageChange PageChange::of(const IVdPage *page)
{
    PageChange change;
    if (!page)
        return change;
    change.page = page->getPageGuid();
    if (const IDocument *document = page->getDocument())
        change.document = document->getDocGuid();
    return change;
}
