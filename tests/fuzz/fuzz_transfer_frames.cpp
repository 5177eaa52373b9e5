// Bytes of the phone transfer's connections: cut into frames in reads of a size chosen by
// the first byte, each body parsed, valid offers kept and answered by the message book.
#include "FuzzSupport.h"

#include "CIMClient.h"
#include "P2pFrameReader.h"
#include "P2pMessage.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    constexpr int ReadUnit = 16;
    const int readSize = 1 + (data[0] & 0x3f) * ReadUnit;
    const char *bytes = reinterpret_cast<const char *>(data) + 1;
    const int length = int(size) - 1;
    P2pFrameReader reader;
    CIMClient book;
    for (int at = 0; at < length; at += readSize) {
        const QByteArray read = QByteArray::fromRawData(bytes + at, qMin(readSize, length - at));
        for (const QByteArray &body : reader.feed(read)) {
            P2pMessage message;
            if (!message.parse(body))
                continue;
            message.toFrame();
            if (!message.response && message.method == P2pMessage::MethodSend && book.recordIncomingSend(message, false))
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
