#include "core/ScheduleLocation.h"
#include "core/SystemClock.h"
#include "core/system/ExecutableDir.h"
#include "core/system/SessionJournal.h"
#include "core/system/SingleInstance.h"
#include "engine/ProcessMediaPlayer.h"
#include "ui/ShowRequestWatch.h"
#include "ui/ToolkitSetup.h"
#include "ui/Unit1.h"
#include "ui/WaylandSession.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// What the toolkit says while it connects to the display, held back until it
// is known whether it could.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> heldMessages;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // No platform plugin could start: the toolkit would abort with advice
        // to reinstall. What went wrong is that there is no display to use.
        static const char line[] = "velmora: 无法连接到显示器 / cannot connect to a display\n";
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
        _exit(1);
    }
    heldMessages.push_back({type, QByteArray(context.category), text});
}

// The program reads no command line, and Qt's own options (-style, -reverse,
// -qwindowgeometry, -platform and the others) would change the window, so
// the toolkit is given the program's name and nothing else.
std::unique_ptr<QApplication> startToolkit(char* programName) {
    static char fallbackName[] = "velmora";
    static char* args[] = {programName ? programName : fallbackName, nullptr};
    static int count = 1;
    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    auto app = std::make_unique<QApplication>(count, args);
    qInstallMessageHandler(previous);
    for (const HeldMessage& m : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         m.category.isEmpty() ? nullptr : m.category.constData());
        previous(m.type, context, m.text);
    }
    heldMessages.clear();
    return app;
}

void say(const char* line) {
    std::fprintf(stderr, "velmora: %s\n", line);
}

// Claims the schedule for this process, or hands over to the program that
// holds it. A start whose claim failed gets none and runs unguarded.
std::optional<SingleInstance> claimSchedule(const std::string& schedule) {
    try {
        return std::optional<SingleInstance>(std::in_place, schedule,
                                             [](const char* name) { return std::getenv(name); });
    } catch (const std::system_error& e) {
        std::fprintf(stderr,
                     "velmora: 无法确认日程是否已在使用，照常启动 / "
                     "cannot tell whether the schedule is in use; starting anyway (%s)\n",
                     e.what());
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Over a file-size limit (ulimit -f) a write raises SIGXFSZ, which would
    // end the program in the middle of a save. Ignored, the write fails with
    // EFBIG and the save reports a full disk like any other failed save.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::string dataDir =
        scheduleLocation(executableDir(), [](const char* name) { return std::getenv(name); });

    // The schedule is claimed before the toolkit starts: a second start hands
    // over to the running program without connecting to any display.
    std::optional<SingleInstance> instance = claimSchedule(dataDir + "bs.dat");
    if (instance && instance->outcome() == SingleInstance::Outcome::Shown) {
        return 0;
    }
    if (instance && instance->outcome() == SingleInstance::Outcome::NoAnswer) {
        say("另一个 Velmora 正在使用这个日程，但没有响应 / "
            "another Velmora holds this schedule but does not answer");
        return 1;
    }

    preferXWayland();
    const std::unique_ptr<QApplication> app = startToolkit(argc > 0 ? argv[0] : nullptr);
    tellOfNativeWayland();
    setUpToolkit();
    app->setQuitOnLastWindowClosed(false);

    // Each later start on this schedule asks for the window, as a click on
    // the tray icon would. It is answered from the first turn of the event
    // loop on, a box at start included, and the window comes once it is made.
    std::optional<ShowRequestWatch> requests;
    TForm1* shown = nullptr;
    bool askedEarly = false;
    if (instance) {
        requests.emplace(instance->socket());
        QObject::connect(&*requests, &ShowRequestWatch::showRequested, [&] {
            if (shown != nullptr) {
                shown->Show();
            } else {
                askedEarly = true;
            }
        });
    }

    // The program's parts: the record of what it does in the session's
    // journal, the clock, the ring-tone player and the window over the
    // schedule's folder.
    const SessionJournal journal;
    setActivityRecord([journal](const ActivityLine& line) { journal.write(line); });
    const SystemClock clock;
    TForm1 Form1(dataDir, std::make_unique<ProcessMediaPlayer>(), clock);
    if (Form1.wasClosed()) {
        return 0;
    }
    QObject::connect(&Form1, &TForm1::closed, app.get(), &QApplication::quit);
    shown = &Form1;
    if (askedEarly) {
        Form1.Show();
    }
    // Windows hands a program a show command for its first window; this
    // platform has none, so the window keeps its designed state. It starts
    // hidden in the tray, unless there is no tray to reach it from.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Form1.Show();
    }
    return app->exec();
}
