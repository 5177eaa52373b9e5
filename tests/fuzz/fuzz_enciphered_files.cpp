// The small enciphered files. The cipher's chain is a bijection, so the input is what
// deciphering yields: the flags byte, a random byte, then integrity field and payload.
#include "FuzzSupport.h"

#include "CFileCipher.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    constexpr quint64 kKey = 0x5eed5eed5eed5eedULL;
    CFileCipher cipher(kKey);
    cipher.setCompressionMode(CFileCipher::CompressionNever);
    cipher.setIntegrityMode(CFileCipher::ProtectionNone);
    QByteArray file = cipher.encrypt(QByteArray(reinterpret_cast<const char *>(data) + 2, int(size) - 2));
    file[1] = char(data[0]);
    cipher.decrypt(file);
    return 0;
}
