// The editing page's text inserting: a new text object typed into the input dialog.
#include "CPadController.h"

#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IPanelHost.h"
#include "IVdPage.h"
#include "PageString.h"

#include <QApplication>
#include <QDataStream>
#include <QPointer>

namespace {

// Passed to SetSpecialProperty() together with a stream that holds one QString; the code and the
// stream's layout have to change together.
constexpr int kSetTextCode = 106;
const QString kInputDialogPage = QStringLiteral("./pad/VdMeTextInputDialog.qml");

} // namespace

// The flag is set before the signal goes out, so a directly connected slot that reads the mode
// already sees the new value. exitTextInsertingMode() keeps the same order.
void CPadController::enterTextInsertingMode()
{
    m_textInsertingMode = true;
    emit notifyEnterTextInsertingMode();
}

void CPadController::exitTextInsertingMode()
{
    m_textInsertingMode = false;
    emit notifyExitTextInsertingMode();
}

// Tells the host first, then creates the object, seeds its text, adds it to the page, centres it
// and opens the input dialog. doInsertTextV2() has already run when a missing framework or page
// ends the method.
void CPadController::insertTextObject()
{
    IPanelHost *window = m_host;
    if (!window)
        return;
    window->doInsertTextV2();
    IFramework *framework = GetFramework();
    IVdPage *page = window->GetCurrentPage();
    if (!framework || !page)
        return;
    CVDRootObject *object = framework->createObject(ObjectType::Text, 0, true, page);
    if (!object)
        return;
    object->onCreateFinished(false);
    // The text goes in as QDataStream bytes since SetSpecialProperty() reads its value from a
    // stream. The writer lives in its own scope, so it is finished before the reader is built on
    // the same bytes.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QString();
    }
    QDataStream in(bytes);
    object->SetSpecialProperty(kSetTextCode, in, false);
    // When the page refuses the object, it is destroyed here and no dialog opens.
    if (!page->addObject(object, QPointF(0, 0), true, true)) {
        object->destroy();
        return;
    }
    // The object was added at (0, 0); its real place, the middle of the page, is set here.
    object->setCenterPos(page->getPageRect().center(), object->getSize());
    const QString text = object->getAllAttributes().value(QStringLiteral("text")).toString();
    PageParams params{{QStringLiteral("objType"), QString::number(object->GetType())}};
    if (!text.isEmpty())
        params.append({QStringLiteral("defaultText"), text});
    const QSize size = window->getMainWindowSize();
    window->showDialog(kInputDialogPage, encodePageString(params), false, 0, 0, size.width(), size.height(), true);
}

void CPadController::inputDialogResultSlot(int nResult, const QString &inputValue, const QString &action)
{
    // With the auto connection the lambda runs at once when called on the application's thread and
    // is queued to that thread otherwise. The strings are therefore captured by value, and the
    // QPointer turns null if the controller is gone by then.
    QMetaObject::invokeMethod(
        qApp,
        [self = QPointer<CPadController>(this), nResult, inputValue, action]() {
            IPanelHost *window = self ? self->m_host : nullptr;
            if (!window)
                return;
            // One number carries two sets of values: object types and the host's own text actions,
            // such as 90001 for a file name. Other numbers are ignored.
            switch (nResult) {
            case ObjectType::Text: {
                // Starts from the host's present parameters and replaces only the text, so the
                // other entries go back as they came.
                QVariantMap params = window->getTextParam();
                params.insert(QStringLiteral("text"), inputValue);
                window->setTextParam(params, action);
                break;
            }
            case ObjectType::ArtText:
                window->setArtTextParam({{QStringLiteral("text"), inputValue}, {QStringLiteral("action"), action}},
                                        false);
                break;
            case IPanelHost::TextFileNameAction:
                window->userInputFileName(inputValue, nResult);
                break;
            case IPanelHost::TextInputTypeAction:
                window->userInputText(inputValue, action, QString(), nResult);
                break;
            default:
                break;
            }
        },
        Qt::AutoConnection);
}
