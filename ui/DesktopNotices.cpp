/*
 * Shows notifications through asynchronous D-Bus calls and keeps track of the one that stands for
 * the chime. Posts go through notify(), which first has ready() subscribe to the server's signals;
 * the number the server gives a chime arrives later, in a watcher's callback. Until then
 * chimePost_ and chimeShown_ decide whether that answer is still wanted. Afterwards chime_ serves
 * to replace or close the notification and to recognise signals about it.
 */
#include "ui/DesktopNotices.h"

#include "ui/TrayArt.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QIcon>
#include <QImage>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = service;
const QString stopAction = QStringLiteral("stop");

// The "image-data" hint: a picture as raw rows of RGBA bytes.
struct NotificationImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

// The order of the fields is the wire signature iiibiiay, so the reading operator below has to
// keep the same order.
QDBusArgument& operator<<(QDBusArgument& out, const NotificationImage& image) {
    out.beginStructure();
    out << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
        << image.channels << image.data;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, NotificationImage& image) {
    in.beginStructure();
    in >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample >>
        image.channels >> image.data;
    in.endStructure();
    return in;
}

// The program's icon, drawn for the notification: a build that is not
// installed has no icon in the theme for the server to find by name.
NotificationImage programImage() {
    // Format_RGBA8888 fixes the byte order in memory on every machine. A 48 by 48 picture has 192
    // bytes a row and 9216 in all.
    const QImage drawn =
        trayArt().pixmap(48, 48).toImage().convertToFormat(QImage::Format_RGBA8888);
    NotificationImage image;
    image.width = drawn.width();
    image.height = drawn.height();
    image.rowStride = static_cast<int>(drawn.bytesPerLine());
    image.data = QByteArray(reinterpret_cast<const char*>(drawn.constBits()),
                            static_cast<qsizetype>(drawn.sizeInBytes()));
    return image;
}

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

} // namespace

Q_DECLARE_METATYPE(NotificationImage)

DesktopNotices::DesktopNotices(QObject* parent) : QObject(parent) {}

bool DesktopNotices::ready() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A second subscription would deliver each signal twice, so later calls only report the
    // connection. Without a bus listening_ stays false and the next post tries again.
    if (listening_ || !bus.isConnected()) {
        return bus.isConnected();
    }
    listening_ = true;
    qDBusRegisterMetaType<NotificationImage>();
    bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        markup_ = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
        w->deleteLater();
    });
    return true;
}

// A chime_ of 0 asks for a new notification, another number for that one to be replaced. The
// action list holds a key, which comes back in actionInvoked(), and then its label.
void DesktopNotices::postChime(const QString& title) {
    chimeShown_ = true;
    notify(chime_, title, body({QStringLiteral("状态:正在报时")}),
           {stopAction, QStringLiteral("停止音乐")}, &chime_);
}

void DesktopNotices::closeChime() {
    chimeShown_ = false;
    // Outdates a post whose answer is still to come, so that its callback closes the notification
    // instead of storing its number.
    ++chimePost_;
    if (chime_ != 0) {
        close(chime_);
        chime_ = 0;
    }
}

void DesktopNotices::postMissed(const QStringList& lines) {
    notify(0, QStringLiteral("错过的报时"), body(lines), {}, nullptr);
}

void DesktopNotices::notify(uint replaces, const QString& summary, const QString& text,
                            const QStringList& actions, uint* id) {
    if (!ready()) {
        return;
    }
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("velmora")},
        {QStringLiteral("image-data"), QVariant::fromValue(programImage())},
    };
    QDBusMessage message = call(QStringLiteral("Notify"));
    message << QStringLiteral("Velmora") << replaces << QStringLiteral("velmora") << summary << text
            << actions << hints << -1;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    // Only a chime's post takes a new number, so a notice of missed chimes does not outdate a
    // chime's post still under way.
    const unsigned post = id ? ++chimePost_ : 0;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, id, post](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                if (reply.isError() || !id) {
                    return;
                }
                // When two posts in a row replace notification 5, the first answer is outdated yet
                // also says 5; being equal to *id, it is left open for the second post.
                if (post == chimePost_ && chimeShown_) {
                    *id = reply.value();
                } else if (reply.value() != *id) {
                    // Closed or replaced while it was on its way.
                    close(reply.value());
                }
            });
}

void DesktopNotices::close(uint id) {
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    QDBusConnection::sessionBus().asyncCall(message);
}

QString DesktopNotices::body(const QStringList& lines) const {
    QStringList shown;
    for (const QString& line : lines) {
        shown.push_back(markup_ ? line.toHtmlEscaped() : line);
    }
    return shown.join(QLatin1Char('\n'));
}

void DesktopNotices::actionInvoked(uint id, const QString& action) {
    // The signals can concern other programs' notifications, so the number has to match; 0 stands
    // for no known chime.
    if (id != 0 && id == chime_ && action == stopAction) {
        emit stopRequested();
    }
}

void DesktopNotices::notificationClosed(uint id, uint) {
    if (id != 0 && id == chime_) {
        // The number is spent, so the next chime is posted as a new notification.
        chime_ = 0;
    }
}
