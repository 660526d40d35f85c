#pragma once

// What the HTTP client tests share: the client's settings that send every
// service host to the local server, scripted replies, a cookie store that
// keeps what it is given, and a capture of the client's log.

#include "actions/httpclient.h"
#include "core/cookiestoreaccess.h"
#include "core/servicehosts.h"
#include "controlnamed.h"
#include "cookiefixtures.h"
#include "localhttpserver.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace tarnelo;
using tarnelo::testing::cookie;
using tarnelo::testing::describe;
using tarnelo::testing::LocalHttpServer;
using tarnelo::testing::ScriptedReply;
using tarnelo::testing::withFlags;
using Ending = ScriptedReply::Ending;

Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(CookieRecord)
Q_DECLARE_METATYPE(std::vector<CookieRecord>)

namespace {

constexpr char userAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char otherHost[] = "other.example";
constexpr std::size_t testBodyCap = 1u << 20;

// Stands for the browser's cookie store: holds records, keeps every change set.
class FakeCookieStore : public CookieStoreAccess
{
public:
    explicit FakeCookieStore(std::vector<CookieRecord> held = {}) : m_held(std::move(held)) {}

    std::vector<CookieRecord> cookies() const override { return m_held; }
    void apply(const CookieChanges &changes) override { m_applied.push_back(changes); }

    const std::vector<CookieChanges> &applied() const { return m_applied; }

private:
    std::vector<CookieRecord> m_held;
    std::vector<CookieChanges> m_applied;
};

// Every service host and otherHost reach the local server, on port 80 through
// CONNECT_TO and on the server's own port through RESOLVE.
inline HttpClientSettings settingsFor(quint16 port)
{
    HttpClientSettings settings;
    settings.stallTimeout = std::chrono::seconds(1);
    settings.maxBodyBytes = testBodyCap;
    std::vector<std::string> names(hosts::all.begin(), hosts::all.end());
    names.push_back(otherHost);
    for (const std::string &name : names) {
        settings.connectOverrides.push_back(name + ":80:127.0.0.1:" + std::to_string(port));
        settings.connectOverrides.push_back(name + ":443:127.0.0.1:" + std::to_string(port));
        settings.resolveOverrides.push_back(name + ':' + std::to_string(port) + ":127.0.0.1");
    }
    return settings;
}

inline testing::Responder always(const ScriptedReply &reply)
{
    return [reply](const QByteArray &) { return reply; };
}

inline ScriptedReply reply(const QByteArray &bytes, Ending ending = Ending::Close)
{
    return {bytes, ending, {}};
}

inline QByteArray requestTarget(const QByteArray &request)
{
    const QByteArray line = request.left(request.indexOf("\r\n"));
    return line.mid(4, line.lastIndexOf(' ') - 4);
}

inline QList<QByteArray> sentCookies(const QByteArray &request)
{
    QList<QByteArray> pairs = testing::headerValue(request, "Cookie").split(';');
    for (QByteArray &pair : pairs)
        pair = pair.trimmed();
    pairs.removeAll(QByteArray());
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Turns the tarnelo.http category on and keeps what it says, from any thread,
// for as long as it lives.
class HttpLogCapture
{
public:
    HttpLogCapture()
    {
        store().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("tarnelo.http.info=true"));
        m_previous = qInstallMessageHandler(&HttpLogCapture::keep);
    }
    ~HttpLogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines() const
    {
        const QMutexLocker lock(&mutex());
        return store();
    }

private:
    static QStringList &store()
    {
        static QStringList lines;
        return lines;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static void keep(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "tarnelo.http") != 0)
            return;
        const QMutexLocker lock(&mutex());
        store().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when probe goes
}

// No proxy from the environment unless a test sets one.
inline void unsetProxyVariables()
{
    for (const char *name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(name);
}

} // namespace
