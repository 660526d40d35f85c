#include "actions/iconaction.h"

#include "actions/eventwait.h"
#include "actions/httpclient.h"
#include "actions/infomessage.h"
#include "core/lastresponseslot.h"
#include "core/responsetext.h"

namespace tarnelo {

void runIconAction(const QByteArray &address, HttpClient &client, CookieStoreAccess *cookies,
                   LastResponseSlot &lastResponse)
{
    if (client.isBusy()) {
        // Reached from the events dispatched while a request is out (a click
        // queued just before it began): one request at a time, so the press
        // starts once that request has returned.
        client.whenIdle(
            [address, &client, cookies, &lastResponse] { runIconAction(address, client, cookies, lastResponse); });
        return;
    }
    for (int pass = 1; pass <= actionPasses; ++pass) {
        lastResponse.assign(bytesToText(client.fetchBytes(address, cookies)));
        waitProcessingEvents(actionPassWaitMs);
        processPendingEvents();
    }
    showInfoMessage(lastResponse.read());
}

} // namespace tarnelo
