/*
 * Resets, reads and writes a colour lookup table, its name and the raw settings block. The two
 * byte arrays travel as base64 text, because JSON strings cannot hold arbitrary bytes; that text
 * is plain ASCII, so the Latin-1 conversions lose nothing.
 */
#include "CELColorLookupParams.h"

CELColorLookupParams::CELColorLookupParams()
    : CEffectLayerParams(EL_ColorLookup, true)
{
}

void CELColorLookupParams::resetMembers()
{
    table.clear();
    tableName.clear();
    fileBlock.clear();
}

void CELColorLookupParams::readMembers(const QJsonObject &obj)
{
    table = QByteArray::fromBase64(readString(obj, QStringLiteral("table"), QString()).toLatin1());
    tableName = readString(obj, QStringLiteral("table_name"), QString());
    fileBlock = QByteArray::fromBase64(readString(obj, QStringLiteral("file_block"), QString()).toLatin1());
}

void CELColorLookupParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("table"), QString::fromLatin1(table.toBase64()));
    obj.insert(QStringLiteral("table_name"), tableName);
    obj.insert(QStringLiteral("file_block"), QString::fromLatin1(fileBlock.toBase64()));
}
