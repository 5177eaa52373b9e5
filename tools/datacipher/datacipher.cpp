// Build-time tool: enciphers a data file with the built-in data-file key, as the
// application's encrypted file store reads it.
#include "CFileCipher.h"
#include "DataFileKey.h"
#include "WriteFailure.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: datacipher <plain file> <enciphered file>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "datacipher: cannot read %s\n", argv[1]);
        return 1;
    }
    CFileCipher cipher(DefaultDataFileKey);
    const QByteArray enciphered = cipher.encrypt(in.readAll());
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(enciphered) != enciphered.size() || !WriteFailure::commit(out)) {
        std::fprintf(stderr, "datacipher: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
