#pragma once

#include <QString>

// The secret store's client (the keychain library over D-Bus) lives in a plug-in loaded on
// first use, so that start-up does not load it and its chain of libraries. Both sides are
// built from this tree with one compiler, so the plug-in hands out a C++ object.
class SecretKeychain
{
public:
    static constexpr char PluginFile[] = "libsecretstore.so";
    static constexpr char EntryName[] = "inkvaneSecretKeychain";
    // The plug-in's one keychain, kept for the process.
    using Entry = SecretKeychain *(*)();

    virtual ~SecretKeychain() = default;

    // Each call waits for the store at most a few seconds; false when it fails or does not
    // answer. Secrets never go to a file when the store cannot take them.
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual bool read(const QString &key, QString *secret) = 0;
    virtual bool remove(const QString &key) = 0;
};
