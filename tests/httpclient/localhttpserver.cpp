/*
 * Runs a loopback HTTP or TLS server on a thread of its own. It hands each complete request head
 * to a responder and plays back the scripted reply bytes with the chosen delay and ending. The
 * constructor starts the thread and blocks on a semaphore until the port is known. Each accepted
 * socket gets a Connection, which logs the request in Shared, asks the responder for the reply,
 * then writes it and ends it. Shared is held by both threads through a shared_ptr; its mutex
 * guards the responder, the request log and the connection count, and the test thread reads these
 * as copies.
 */
#include "localhttpserver.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>

namespace tarnelo::testing {

// Reached from both the test thread and the server thread. Every access goes through mutex except
// port, which run writes before it releases the listening semaphore.
struct LocalHttpServer::Shared {
    mutable QMutex mutex;
    Responder responder;
    std::vector<ReceivedRequest> requests;
    int connections = 0;
    quint16 port = 0;
};

namespace {

// Size of one filler write for Endless replies. More is queued only when less than this is still
// waiting, so the send buffer stays near one chunk.
constexpr qint64 fillerChunk = 64 * 1024;

// One accepted connection: reads the request head, then plays the reply.
class Connection : public QObject
{
public:
    // The Connection is parented to the socket, so it dies with it. The closing readHead call
    // handles bytes that were already buffered before the signals were connected.
    Connection(QTcpSocket *socket, std::shared_ptr<LocalHttpServer::Shared> shared)
        : QObject(socket), m_socket(socket), m_shared(std::move(shared))
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { readHead(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { written(); });
        readHead();
    }

private:
    // Gathers bytes until the first blank line and handles only the first head on a connection:
    // once m_index is set, later reads return at once. For "GET / HTTP/1.0\r\nHost: h\r\n\r\nXY",
    // raw keeps everything through the blank line and drops "XY".
    void readHead()
    {
        m_head += m_socket->readAll();
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (m_index >= 0 || end < 0)
            return;
        m_head.truncate(end + 4);
        // The responder is copied under the lock and called after the lock is released, so the
        // mutex is not held while it runs. A setResponder from the test thread affects only heads
        // completed later.
        Responder responder;
        {
            QMutexLocker lock(&m_shared->mutex);
            // The index is taken before the push, so stamp can find this entry later. Entries are
            // only ever appended, so the index stays valid.
            m_index = qsizetype(m_shared->requests.size());
            m_shared->requests.push_back({m_head, steadyNowNs(), 0});
            responder = m_shared->responder;
        }
        m_reply = responder(m_head);
        // The delay runs on this thread's event loop. A zero delay still defers startReply to a
        // later pass of the loop.
        QTimer::singleShot(m_reply.delay, this, [this] { startReply(); });
    }

    void startReply()
    {
        // Until this is set, written() ignores bytesWritten.
        m_started = true;
        stamp(&ReceivedRequest::answerStartedNs);
        m_socket->write(m_reply.bytes);
        // The abort comes 200 ms after the bytes are queued, whether or not the client has read
        // them.
        if (m_reply.ending == ScriptedReply::Ending::Reset)
            QTimer::singleShot(200, this, [this] { reset(); });
        // Called directly because an empty reply emits no bytesWritten. Without this call, Close
        // would never close and Endless would never start its filler.
        written();
    }

    // Runs on every bytesWritten. Close waits until the write buffer is empty, then stamps
    // answeredNs and closes. Endless skips that wait and tops the buffer up each time, so filler
    // flows for as long as the client reads.
    void written()
    {
        if (!m_started || (m_socket->bytesToWrite() > 0 && m_reply.ending != ScriptedReply::Ending::Endless))
            return;
        switch (m_reply.ending) {
        case ScriptedReply::Ending::Close:
            markAnswered();
            m_socket->disconnectFromHost();
            break;
        case ScriptedReply::Ending::Endless:
            if (m_socket->bytesToWrite() < fillerChunk)
                m_socket->write(QByteArray(fillerChunk, 'x'));
            break;
        case ScriptedReply::Ending::Reset:
        case ScriptedReply::Ending::Hold:
            break;
        }
    }

    void reset()
    {
        // flush pushes the queued bytes to the socket first. SO_LINGER on with a zero timeout then
        // makes the close send a TCP reset instead of an orderly FIN.
        m_socket->flush();
        const linger abortive{1, 0};
        ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        markAnswered();
        m_socket->abort();
        m_socket->deleteLater();
    }

    void markAnswered() { stamp(&ReceivedRequest::answeredNs); }

    // Writes the current steady time into the given member of this connection's entry. m_index
    // must already have been set by readHead.
    void stamp(qint64 ReceivedRequest::*when)
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->requests[std::size_t(m_index)].*when = steadyNowNs();
    }

    QTcpSocket *m_socket = nullptr;
    std::shared_ptr<LocalHttpServer::Shared> m_shared;
    QByteArray m_head;
    // -1 until the request head has been recorded.
    qsizetype m_index = -1;
    ScriptedReply m_reply;
    bool m_started = false;
};

// A TLS configuration selects a QSslServer, which does the handshake before it offers the socket
// as a pending connection.
std::unique_ptr<QTcpServer> makeServer(const std::optional<QSslConfiguration> &tls)
{
    if (!tls)
        return std::make_unique<QTcpServer>();
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(*tls);
    return server;
}

} // namespace

class LocalHttpServer::Thread : public QThread
{
public:
    Thread(std::shared_ptr<Shared> shared, std::optional<QSslConfiguration> tls)
        : m_shared(std::move(shared)), m_tls(std::move(tls))
    {
    }

    // Released once the port is stored; the LocalHttpServer constructor waits on it.
    QSemaphore listening;

private:
    // The server and the sockets parented to it live on this thread. They are destroyed when exec
    // returns after quit.
    void run() override
    {
        const std::unique_ptr<QTcpServer> server = makeServer(m_tls);
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(), [&] {
            while (QTcpSocket *socket = server->nextPendingConnection())
                new Connection(socket, m_shared); // owned by the socket
        });
        // Connections are counted when a TLS handshake starts or a plain TCP connection is
        // accepted. So clients that fail the handshake, or never send a whole head, still count.
        if (auto *ssl = qobject_cast<QSslServer *>(server.get()))
            QObject::connect(ssl, &QSslServer::startedEncryptionHandshake, ssl, [this] { countConnection(); });
        else
            QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [this] { countConnection(); });
        server->listen(QHostAddress::LocalHost);
        m_shared->port = server->serverPort();
        listening.release();
        exec();
    }

    void countConnection()
    {
        QMutexLocker lock(&m_shared->mutex);
        ++m_shared->connections;
    }

    std::shared_ptr<Shared> m_shared;
    std::optional<QSslConfiguration> m_tls;
};

// With the defaults, body "ok" gives "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok". Each line
// in extraHeaders must end in its own CRLF.
QByteArray httpReply(const QByteArray &body, const QByteArray &status, const QByteArray &extraHeaders)
{
    return "HTTP/1.0 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders
        + "\r\n" + body;
}

// Splitting on LF leaves a CR on each line, which trimmed removes. The name match ignores case and
// the spaces around the name. For "Host: a:8\r" and name "host", the result is "a:8", because only
// the first colon splits the line.
QByteArray headerValue(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

qint64 steadyNowNs()
{
    using namespace std::chrono;
    // Monotonic nanoseconds, comparable only with other values from this function.
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalHttpServer::LocalHttpServer(Responder responder, std::optional<QSslConfiguration> tls)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->responder = std::move(responder);
    m_thread = std::make_unique<Thread>(m_shared, std::move(tls));
    m_thread->start();
    // Blocks until the server thread has stored its port, so port() is valid when the constructor
    // returns.
    m_thread->listening.acquire();
}

LocalHttpServer::~LocalHttpServer()
{
    m_thread->quit();
    // wait returns only after run has left exec and destroyed the server.
    m_thread->wait();
}

quint16 LocalHttpServer::port() const
{
    return m_shared->port;
}

void LocalHttpServer::setResponder(Responder responder)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->responder = std::move(responder);
}

// A copy taken under the lock; stamps the server thread writes later do not appear in it.
std::vector<ReceivedRequest> LocalHttpServer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

int LocalHttpServer::connections() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->connections;
}

} // namespace tarnelo::testing
