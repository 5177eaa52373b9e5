#pragma once

#include "FakeCloudService.h"

// The fake's standard answers of the AI image tools, generation, evaluation, material,
// local-model, community and creation-record endpoints.
namespace FakeCloudEndpoints {

QMap<QString, FakeReply> routes();

// The picture every result address serves (a 2 x 2 PNG) and the inline one of the
// generation replies (a 3 x 1 PNG).
QByteArray resultPicture();
QByteArray inlinePicture();
// The seed the turbo replies report.
constexpr int TurboSeed = 4242;

} // namespace FakeCloudEndpoints
