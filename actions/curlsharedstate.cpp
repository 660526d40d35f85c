/*
 * Sets up libcurl, then a share handle for the DNS cache; any failure leaves the share empty, so
 * isOpen() reports false.
 */
#include "actions/curlsharedstate.h"

namespace tarnelo {

CurlSharedState::CurlSharedState()
{
    if (!m_global.isReady())
        return;
    curl::Share share(curl_share_init());
    if (share && curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK)
        m_share = std::move(share);
}

} // namespace tarnelo
