#pragma once

#include "FakeCloudService.h"

#include <QColor>
#include <QRgb>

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

// Answers made from the request (FakeCloudService::useDerivedPictures), each from the
// uploaded picture ("file", or "image" for face segmentation and style transfer):
// - image-to-image, its turbo, FLUX and PC forms, style transfer: the upload inverted;
// - extras: the upload inverted, scaled to the form's "width" and "height" when given;
// - text-to-image: PromptPictureSize square (or the asked size) of promptColour(prompt);
// - magic pen (the PC path with a "maskfile" part): where the mask is light, MagicPenColour;
// - cut-out: a copy whose left half is transparent;
// - sky: a grey-scale mask, white in the upper half, black below;
// - super resolution: the upload enlarged by "upscaleFactor";
// - face tools and face segmentation: the upload brightened by BrightenBy per channel.
// A request without a readable picture gets the route's standard answer.
QMap<QString, FakeResponder> derivedRoutes(FakeCloudService &service);
QColor promptColour(const QString &prompt);
constexpr QRgb MagicPenColour = 0xffff00ff;
constexpr int BrightenBy = 64;
constexpr int PromptPictureSize = 8;

} // namespace FakeCloudEndpoints
