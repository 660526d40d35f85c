#include "actions/iconaction.h"

#include "actions/eventwait.h"
#include "actions/httpclient.h"
#include "actions/infomessage.h"
#include "core/lastresponseaccess.h"
#include "core/responsetext.h"

namespace tarnelo {

void runIconAction(const QByteArray &address, HttpClient &client, CookieStoreAccess *cookies,
                   LastResponseAccess &lastResponse)
{
    if (client.isBusy()) {
        // Reached from the events dispatched while a request is out (a click
        // queued just before it began): one request at a time, so the press
        // starts once that request has returned.
        client.whenIdle(
            [address, &client, cookies, &lastResponse] { runIconAction(address, client, cookies, lastResponse); });
        return;
    }
    // Closing the launcher in the events of a wait ends the program, which
    // releases the client; when that returns (a test's end), the action ends here.
    const std::weak_ptr<const void> clientAlive = client.lifetime();
    for (int pass = 1; pass <= actionPasses; ++pass) {
        const QByteArray answer = client.fetchBytes(address, cookies);
        if (clientAlive.expired())
            return;
        lastResponse.assign(bytesToText(answer));
        waitProcessingEvents(actionPassWaitMs);
        processPendingEvents();
        if (clientAlive.expired())
            return;
    }
    showInfoMessage(lastResponse.read());
}

} // namespace tarnelo
