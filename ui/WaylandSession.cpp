#include "ui/WaylandSession.h"

#include "core/PlatformChoice.h"

#include <QGuiApplication>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler passOn = nullptr;

bool onWayland() {
    return qApp != nullptr && QGuiApplication::platformName() == QLatin1String("wayland");
}

// When X cannot be reached the toolkit warns of it, and tells that it could
// not load its X plugin, before it takes Wayland; on Wayland its tray icon
// asks for a signal that only X's tray has. None of this is the user's to act
// on. (Debug messages asked for are given as usual.)
bool isOfX(const QMessageLogContext& context, const QString& text) {
    const QLatin1String category(context.category != nullptr ? context.category : "");
    return category == QLatin1String("qt.qpa.xcb") ||
           (category == QLatin1String("qt.qpa.plugin") &&
            text.startsWith(QLatin1String("Could not load the Qt platform plugin \"xcb\""))) ||
           (category == QLatin1String("qt.core.qobject.connect") &&
            text.contains(QLatin1String("systemTrayWindowChanged")));
}

void keepBackWhatIsOfX(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if ((type == QtWarningMsg || type == QtInfoMsg) && onWayland() && isOfX(context, text)) {
        return;
    }
    passOn(type, context, text);
}

} // namespace

void preferXWayland() {
    if (const auto platform = platformChoice([](const char* name) { return std::getenv(name); })) {
        setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    }
    passOn = qInstallMessageHandler(keepBackWhatIsOfX);
}

void tellOfNativeWayland() {
    if (onWayland()) {
        std::fputs("velmora: 在 Wayland 上运行，窗口不能保持位置、置顶，也不能自己来到前面 / "
                   "running on Wayland: the window cannot keep its place, stay on top or come "
                   "to the front by itself\n",
                   stderr);
    }
}
