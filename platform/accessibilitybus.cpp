#include "platform/accessibilitybus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace tarnelo::accessibility {

AssistiveStatus readAssistiveStatus(std::chrono::milliseconds timeout)
{
    // The connection Qt's bridge made at start-up, or a failed one: with no
    // session bus, main() set the address to "disabled:", so no bus is launched.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    QDBusMessage ask
        = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    ask << QStringLiteral("org.a11y.Status");
    // The bus would otherwise start the service (at-spi-bus-launcher) to answer.
    ask.setAutoStartService(false);
    const QDBusMessage reply = bus.call(ask, QDBus::Block, static_cast<int>(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const auto properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    return {properties.value(QStringLiteral("IsEnabled")).toBool(),
            properties.value(QStringLiteral("ScreenReaderEnabled")).toBool()};
}

} // namespace tarnelo::accessibility
