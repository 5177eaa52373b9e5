#pragma once

#include "FakeCloudService.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>

// A seeded material catalogue of the fake cloud service: class lists of both libraries,
// categories, paged items with totals and versions, search pages, the canvas document,
// favourites and the like and download reports.
namespace FakeCloudMaterials {

// Picture classes: "texture" (cid 5) and "mask" stand-in "shape" (cid 6); text class cid 9.
constexpr int TextureClass = 5;
constexpr int ShapeClass = 6;
constexpr int TextClass = 9;
constexpr int TextureCategory = 8;
constexpr int ItemTotal = 45;
constexpr int LikeCount = 17;

// Every item's preview picture: a woven tile of these two colours.
const QString PreviewRoute = QStringLiteral("/preview/material.png");
const QColor PreviewLight(222, 200, 160);
const QColor PreviewDark(150, 110, 70);
QByteArray previewPng();

QJsonArray classes(const QString &materialType);
QJsonArray categories(int classId);
// The page of positions [start, start + size) of a category, "totalcount" ItemTotal.
QJsonObject page(int classId, int catagoryId, int start, int size, const QString &searchKey = QString());

// Every material route, answering from the request's body.
void install(FakeCloudService &service);

} // namespace FakeCloudMaterials
