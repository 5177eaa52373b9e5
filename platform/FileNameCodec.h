#pragma once

#include <QTextCodec>

// The local 8-bit encoding for file names: UTF-8, where each byte that is not part of
// valid UTF-8 stands for itself as U+DC80…U+DCFF and goes back to the same byte. Qt 5
// skips or rewrites names that are not valid UTF-8 otherwise; with this as the locale's
// codec QFile::encodeName and QFile::decodeName take every name there and back.
class FileNameCodec : public QTextCodec
{
public:
    // Makes it the locale's codec, once, before any name is decoded.
    static void install();

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;

private:
    FileNameCodec() = default;
};
