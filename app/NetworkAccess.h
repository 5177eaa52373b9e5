#pragma once

class QNetworkAccessManager;

// The one network manager of the calling thread, as Qt intends: requests share its
// connection cache and cookie jar. Made on first use; the main thread's is a child of the
// application, a worker thread's goes when that thread ends. A caller whose requests must
// end with it parents their replies to itself.
class NetworkAccess
{
public:
    static QNetworkAccessManager *manager();
};
