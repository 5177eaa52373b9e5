#pragma once

#include <QString>

// The keys of the material lists as the service and the cache spell them.
namespace MaterialKeys {

inline const QString NewCreate = QStringLiteral("new_create");
inline const QString TextMaterial = QStringLiteral("text_material");
inline const QString PictureMaterial = QStringLiteral("picture_material");
inline const QString ClassList = QStringLiteral("classlist");
inline const QString CatagoryList = QStringLiteral("catagorylist");
inline const QString ItemList = QStringLiteral("itemlist");
inline const QString SubList = QStringLiteral("subList");
inline const QString List = QStringLiteral("list");
// The service's codes of the picture and text kinds.
inline const QString PictureCode = QStringLiteral("0");
inline const QString TextCode = QStringLiteral("1");

} // namespace MaterialKeys
