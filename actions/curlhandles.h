#pragma once

// Owners for libcurl's handles, so that every path out of a fetch frees them.

#include "core/cresource.h"

#include <curl/curl.h>

namespace tarnelo::curl {

using Easy = CResource<CURL, curl_easy_cleanup>;
using Slist = CResource<curl_slist, curl_slist_free_all>;
using Share = CResource<CURLSH, curl_share_cleanup>;
using Url = CResource<CURLU, curl_url_cleanup>;
using String = CResource<char, curl_free>;

// Appends a copy of `line`; false (the list unchanged) when out of memory.
bool append(Slist &list, const char *line);

// curl_global_init and its matching curl_global_cleanup (libcurl counts them).
class GlobalInit
{
public:
    GlobalInit();
    ~GlobalInit();
    GlobalInit(const GlobalInit &) = delete;
    GlobalInit &operator=(const GlobalInit &) = delete;

    bool isReady() const { return m_ready; }

private:
    bool m_ready = false;
};

} // namespace tarnelo::curl
