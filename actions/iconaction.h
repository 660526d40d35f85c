#pragma once

// An action button's press: the service's request seven times, half a second
// apart while the program stays responsive, then the last answer's text in a
// message box.
//
// Nothing here refers to a window: a handler started during a wait may close the
// window whose button started the action (the action carries on to its report;
// when the whole program ends, the action ends with the client it was given),
// or press another action button, which then runs nested, report included,
// before this one resumes. While a request is out, the windows repaint and
// can be closed, but clicks and keys wait for the pass's wait (see
// workerthread.h), so nothing starts inside a request.

#include <QByteArray>

namespace tarnelo {

class CookieStoreAccess;
class HttpClient;
class LastResponseAccess;

inline constexpr int actionPasses = 7;
inline constexpr int actionPassWaitMs = 500;

void runIconAction(const QByteArray &address, HttpClient &client, CookieStoreAccess *cookies,
                   LastResponseAccess &lastResponse);

} // namespace tarnelo
