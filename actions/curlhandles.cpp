/*
 * Grows a curl list without losing it when out of memory, and pairs curl's global set-up with its
 * cleanup.
 */
#include "actions/curlhandles.h"

namespace tarnelo::curl {

bool append(Slist &list, const char *line)
{
    curl_slist *head = curl_slist_append(list.get(), line);
    if (!head)
        return false;
    // Release before reset: the returned head is usually the same list, which a plain reset could
    // free.
    list.release();
    list.reset(head);
    return true;
}

GlobalInit::GlobalInit() : m_ready(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
{
}

GlobalInit::~GlobalInit()
{
    if (m_ready)
        curl_global_cleanup();
}

} // namespace tarnelo::curl
