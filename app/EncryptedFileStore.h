#pragma once

#include <QString>

// Reads and writes the small enciphered files: the material and preset caches and the
// custom mask list (data file key), and the remembered login (account file key).
class EncryptedFileStore
{
public:
    // The deciphered file as UTF-8 text; empty when missing, unreadable or not valid.
    QString decryptFileData(const QString &path) const;
    void saveEncryptedData(const QString &path, const QString &text) const;

    // folder ends with its separator. The record is user, U+0016, password, U+0016, date;
    // the password comes from the secret store and is empty when none keeps it.
    QString getUserNameAndPwd(const QString &folder) const;
    // 0 written, 1 the file cannot be written. The file holds the user and the date only;
    // the password goes to the secret store when one answers and is dropped otherwise.
    int setAccountAndPwd(const QString &folder, const QString &userName, const QString &password) const;
    // Whether a remembered password is kept at all (a secret store answers).
    static bool canKeepPasswords();

    // The two keys, from the installation settings with the built-in values as defaults.
    static quint64 dataFileKey();
    static quint64 accountFileKey();

    static const char *recordFileName() { return "peapinfo.bin"; }

private:
    static bool writeRecord(const QString &folder, const QString &record);
};
