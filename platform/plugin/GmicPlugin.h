#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <atomic>
#include <functional>

// The G'MIC interpreter is a plug-in (its library pulls in some two hundred more): this is
// what the engine calls in it. Lines reach it only through GmicRunner's whitelist.
namespace GmicPlugin {

constexpr char FileName[] = "libgmicrun.so";
constexpr char EntryName[] = "inkvaneGmicExecute";

enum Result { Done = 0, Failed = 1, OutOfMemory = 2, Aborted = 3 };

// Runs line on argb (Format_ARGB32; replaced by the result on Done) with the inputs after
// it; channels 3 keeps the source's alpha. error receives G'MIC's message on Failed.
using Execute = int (*)(QImage &argb, const QList<QImage> &inputs, const QByteArray &line,
                        const std::atomic<bool> *stop, int channels, const std::function<void(int)> &progress,
                        QByteArray *error);

} // namespace GmicPlugin
