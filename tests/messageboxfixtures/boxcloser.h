#pragma once

// Meets the program's message boxes the way a user would: once one is the
// active modal widget and on screen, notes what it says and closes it with a key.

#include "localhttpserver.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

using tarnelo::testing::LocalHttpServer;

struct SeenBox {
    QString title;
    QString text;
    qint64 seenNs = 0;
    std::size_t requestsBefore = 0;
};

// Watches for the message box the way a user would meet it: once it is the
// active modal widget and on screen, `inspect` looks at it, then `key` is typed
// into its window.
class BoxCloser : public QObject
{
public:
    using Inspect = std::function<void(QMessageBox *)>;

    explicit BoxCloser(const LocalHttpServer *server = nullptr, Qt::Key key = Qt::Key_Return, Inspect inspect = {})
        : m_server(server), m_key(key), m_inspect(std::move(inspect))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(10);
    }

    const std::vector<SeenBox> &seen() const { return m_seen; }

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->property("tarneloSeen").toBool() || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        box->setProperty("tarneloSeen", true);
        m_seen.push_back({box->windowTitle(), box->text(), tarnelo::testing::steadyNowNs(),
                          m_server ? m_server->requests().size() : 0});
        QTest::qWait(100); // let the window manager place it
        if (m_inspect)
            m_inspect(box);
        QTest::keyClick(box->windowHandle(), m_key);
    }

    const LocalHttpServer *m_server = nullptr;
    Qt::Key m_key;
    Inspect m_inspect;
    QTimer m_poll;
    std::vector<SeenBox> m_seen;
};

} // namespace
