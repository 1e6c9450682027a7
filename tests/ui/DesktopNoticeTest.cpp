// Notifications on a real session bus, served by python3-dbusmock's
// notification daemon (tests/tools/notify-session.sh): a chime on a desktop
// without a tray posts one that can stop its sound, and chimes missed in a
// gap are told. Without a server the program posts nothing and fails in
// nothing.
#include "tests/support/SpinUntil.h"
#include "tests/ui/FormFixture.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSystemTrayIcon>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// One call the mock server took: the method and its arguments.
struct Call {
    QString method;
    QVariantList args;
};

QVariant plain(const QVariant& v) {
    return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}

std::vector<Call> calls() {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls")));
    std::vector<Call> out;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return out;
    }
    const QDBusArgument all = reply.arguments().at(0).value<QDBusArgument>();
    all.beginArray();
    while (!all.atEnd()) {
        quint64 when = 0;
        Call c;
        all.beginStructure();
        all >> when >> c.method >> c.args;
        all.endStructure();
        for (QVariant& a : c.args) {
            a = plain(a);
        }
        out.push_back(c);
    }
    all.endArray();
    return out;
}

std::vector<Call> callsOf(const QString& method) {
    std::vector<Call> out;
    for (const Call& c : calls()) {
        if (c.method == method) {
            out.push_back(c);
        }
    }
    return out;
}

QStringList strings(const QVariant& v) {
    return v.canConvert<QDBusArgument>() ? qdbus_cast<QStringList>(v.value<QDBusArgument>())
                                         : v.toStringList();
}

// The picture a notification carries in its "image-data" hint: width, height
// and the number of bytes, or nothing.
struct Picture {
    int width = 0;
    int height = 0;
    qsizetype bytes = 0;
};

Picture pictureOf(const QVariant& hints) {
    const QVariantMap map = qdbus_cast<QVariantMap>(hints.value<QDBusArgument>());
    const QVariant image = plain(map.value(QStringLiteral("image-data")));
    if (!image.canConvert<QDBusArgument>()) {
        return {};
    }
    const QDBusArgument data = image.value<QDBusArgument>();
    Picture p;
    int rowStride = 0;
    bool alpha = false;
    int bits = 0;
    int channels = 0;
    QByteArray pixels;
    data.beginStructure();
    data >> p.width >> p.height >> rowStride >> alpha >> bits >> channels >> pixels;
    data.endStructure();
    p.bytes = pixels.size();
    return p;
}

void emitSignal(const QString& name, const QString& signature, const QVariantList& args) {
    QVariantList wrapped;
    for (const QVariant& a : args) {
        wrapped.push_back(QVariant::fromValue(QDBusVariant(a)));
    }
    QDBusMessage m = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    m << service << name << signature << QVariant::fromValue(wrapped);
    QDBusConnection::sessionBus().call(m);
}

// The number the mock gives every notification, so that a test knows it.
constexpr uint noticeId = 77;

// Forgets the calls so far, and has every Notify answered with noticeId.
void resetMock() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString mock = QStringLiteral("org.freedesktop.DBus.Mock");
    bus.call(QDBusMessage::createMethodCall(service, path, mock, QStringLiteral("ClearCalls")));
    QDBusMessage m =
        QDBusMessage::createMethodCall(service, path, mock, QStringLiteral("AddMethod"));
    m << service << QStringLiteral("Notify") << QStringLiteral("susssasa{sv}i")
      << QStringLiteral("u") << QStringLiteral("ret = %1").arg(noticeId);
    bus.call(m);
}

class DesktopNoticeTest : public FormFixture {
protected:
    void SetUp() override {
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "this test wants no tray";
        resetMock();
    }
};

// Fires, posts the notification, and its "停止音乐" stops the sound as the
// tray's command does; once the sound is over the notification goes.
TEST_F(DesktopNoticeTest, AChimeWithoutATrayPostsANoticeWhoseActionStopsIt) {
    writeSchedule({{"喝水", at(12, 0, 2)}});
    TForm1& f = start();
    f.Timer1Timer();
    ASSERT_EQ(f.windowTitle(), "喝水");
    spinUntil([] { return !callsOf("Notify").empty(); }, 30'000);
    const std::vector<Call> posted = callsOf("Notify");
    ASSERT_EQ(posted.size(), 1u);
    const QVariantList& a = posted[0].args;
    ASSERT_EQ(a.size(), 8);
    EXPECT_EQ(a[0].toString(), "Velmora");
    EXPECT_EQ(a[3].toString(), "喝水");
    EXPECT_EQ(a[4].toString(), "状态:正在报时");
    EXPECT_EQ(strings(a[5]), (QStringList{"stop", "停止音乐"}));
    // The program's icon comes along, drawn.
    const Picture icon = pictureOf(a[6]);
    EXPECT_EQ(icon.width, 48);
    EXPECT_EQ(icon.height, 48);
    EXPECT_EQ(icon.bytes, 48 * 48 * 4);

    // Another notification's action is not this one's.
    emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
               {QVariant::fromValue(noticeId + 1), QStringLiteral("stop")});
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(player->calls.back(), "Play");
    emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
               {QVariant::fromValue(noticeId), QStringLiteral("stop")});
    spinUntil([&] { return player->calls.back() == "Close"; }, 30'000);
    EXPECT_EQ(player->calls.back(), "Close");

    f.Timer1Timer();
    EXPECT_FALSE(f.N4->isEnabled());
    spinUntil([] { return !callsOf("CloseNotification").empty(); }, 30'000);
    const std::vector<Call> closed = callsOf("CloseNotification");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].args[0].toUInt(), noticeId);
}

// A second chime takes the place of the first one's notification.
TEST_F(DesktopNoticeTest, TheNextChimeReplacesTheNotice) {
    writeSchedule({{"一", at(12, 0, 2)}, {"二", at(12, 0, 3)}});
    TForm1& f = start();
    f.Timer1Timer();
    spinUntil([] { return callsOf("Notify").size() == 1; }, 30'000);
    player->position = 300;
    clock.advanceSeconds(1);
    f.Timer1Timer();
    spinUntil([] { return callsOf("Notify").size() == 2; }, 30'000);
    const std::vector<Call> posted = callsOf("Notify");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].args[1].toUInt(), 0u);
    EXPECT_EQ(posted[1].args[1].toUInt(), noticeId) << "the second does not replace the first";
    EXPECT_EQ(posted[1].args[3].toString(), "二");
}

// Chimes missed in a gap are told in both modes, one line each.
TEST_F(DesktopNoticeTest, ChimesMissedInAGapAreTold) {
    writeSchedule({{"早会", at(12, 10)}, {"午饭", at(12, 20)}, {"午睡", at(12, 30)}});
    TForm1& f = start();
    f.Timer1Timer();
    clock.set(at(14, 0));
    f.Timer1Timer();
    EXPECT_EQ(panel(1), "状态:错过 3 个报时");
    EXPECT_TRUE(player->calls.empty());
    spinUntil([] { return !callsOf("Notify").empty(); }, 30'000);
    const std::vector<Call> posted = callsOf("Notify");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].args[3].toString(), "错过的报时");
    EXPECT_EQ(posted[0].args[4].toString(), "12:10:00  早会\n12:20:00  午饭\n12:30:00  午睡");
    EXPECT_TRUE(strings(posted[0].args[5]).isEmpty());
}

// With no server on the bus the calls fail unseen: the chime still fires,
// and the missed ones are still marked and counted.
TEST_F(DesktopNoticeTest, WithoutAServerNothingFails) {
    writeSchedule({{"喝水", at(12, 0, 2)}, {"早会", at(12, 10)}});
    TForm1& f = start();
    f.Timer1Timer();
    EXPECT_EQ(f.windowTitle(), "喝水");
    player->overFlag = true;
    clock.set(at(14, 0));
    f.Timer1Timer();
    spinUntil([] { return false; }, 500);
    EXPECT_EQ(panel(1), "状态:错过 1 个报时");
    EXPECT_TRUE(f.itms[1].done);
}

} // namespace
