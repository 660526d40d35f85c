#pragma once

// What the fetches of the process share in libcurl, made at the first fetch
// and kept until the process ends (the HTTP client's `internetHandle`): curl's
// global set-up, and a share handle through which the fetches share their DNS
// cache. Connections are not shared: each fetch makes its own and closes it.

#include "actions/curlhandles.h"

namespace tarnelo {

class CurlSharedState
{
public:
    CurlSharedState();

    // False when libcurl could not be set up; the client drops this state and
    // tries again at the next fetch.
    bool isOpen() const { return m_share != nullptr; }
    CURLSH *share() const { return m_share.get(); }

private:
    curl::GlobalInit m_global; // declared first: released after the share handle
    curl::Share m_share;
};

} // namespace tarnelo
