#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Notifications on the desktop, through the notification server of the
// session bus (org.freedesktop.Notifications). Nothing here waits for the
// server: every call is answered later, and where no server or no bus is
// there, nothing is shown and nothing fails. The server is first asked at
// the first notification, so that a program that never posts one starts
// none.
class DesktopNotices : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotices(QObject* parent = nullptr);

    // A chime that sounds: its title, "状态:正在报时" and one action,
    // "停止音乐". It takes the place of the last chime's notification.
    void postChime(const QString& title);
    // The chime's sound has ended or was stopped.
    void closeChime();
    // Chimes that went by without a sound: one line each.
    void postMissed(const QStringList& lines);

signals:
    // The user chose "停止音乐" on a chime's notification.
    void stopRequested();

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    // Posts a notification; `id` takes its number once the server has told.
    void notify(uint replaces, const QString& summary, const QString& body,
                const QStringList& actions, uint* id);
    void close(uint id);
    // Listens to the server's signals and asks what it shows, the first
    // time; false without a session bus.
    bool ready();
    QString body(const QStringList& lines) const;

    bool listening_ = false;
    bool markup_ = false;
    // The chime's notification: its number, and which post it came from,
    // so that an answer to a post that has since been closed or replaced
    // closes what it made.
    uint chime_ = 0;
    unsigned chimePost_ = 0;
    bool chimeShown_ = false;
};
