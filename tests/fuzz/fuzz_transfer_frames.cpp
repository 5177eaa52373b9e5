// Bytes of the phone transfer's connections: cut into frames in reads of a size chosen by
// the first byte, each body parsed, valid offers kept and answered by the message book,
// and every body dispatched by a logged-in controller as if it came from the relay or,
// with the first byte's top bit, over a direct link.
#include "FuzzSupport.h"

#include "CIMClient.h"
#include "CMainController.h"
#include "CMainControllerConfig.h"
#include "CSendFileItem.h"
#include "CSendFileTask.h"
#include "P2pFrameReader.h"
#include "P2pMessage.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// A logged-in controller and one connected socket pair standing for its link or relay.
struct Dispatch {
    QTemporaryDir folder;
    std::unique_ptr<CMainController> controller;
    QTcpServer server;
    QTcpSocket peer;
    QTcpSocket *link = nullptr;

    Dispatch()
    {
        CMainControllerConfig config;
        config.dataFolder = folder.path() + QStringLiteral("/");
        controller = std::make_unique<CMainController>(config);
        controller->onGetUserInfo(0, QJsonObject{{QStringLiteral("account"), QStringLiteral("fuzz")}});
        server.listen(QHostAddress::LocalHost);
        peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
        server.waitForNewConnection(5000);
        link = server.nextPendingConnection();
        peer.waitForConnected(5000);
    }

    void reset()
    {
        // Nothing is kept between inputs: the next one starts from a bare link's task.
        controller->taskList()->clear();
        controller->messageBook()->reset();
        auto *task = new CTaskItem;
        task->socket = link;
        CSendFileItem item;
        controller->taskList()->addTask(task, false, item);
        link->flush();
        peer.readAll();
    }
};

} // namespace

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // Kept for the process: torn down after the application object, it would outlive Qt.
    static Dispatch *const dispatch = new Dispatch;
    dispatch->reset();
    constexpr int ReadUnit = 16;
    const int readSize = 1 + (data[0] & 0x3f) * ReadUnit;
    const bool fromLink = (data[0] & 0x80) != 0;
    const char *bytes = reinterpret_cast<const char *>(data) + 1;
    const int length = int(size) - 1;
    P2pFrameReader reader;
    CIMClient book;
    for (int at = 0; at < length; at += readSize) {
        const QByteArray read = QByteArray::fromRawData(bytes + at, qMin(readSize, length - at));
        for (const QByteArray &body : reader.feed(read)) {
            dispatch->controller->handleMessage(dispatch->link, body, fromLink);
            P2pMessage message;
            if (!message.parse(body))
                continue;
            message.toFrame();
            if (!message.response && message.method == P2pMessage::MethodSend
                && book.recordIncomingSend(message, CIMClient::UnpairedRelayRoad) == CIMClient::Recorded)
                book.buildSendAnswer(message.seqid, P2pMessage::StatusRefused);
            else if (message.response)
                book.onSendResponse(message);
            else
                message.makeAnswer(P2pMessage::StatusOk, true).toFrame();
        }
        reader.takeFaults();
    }
    return 0;
}
