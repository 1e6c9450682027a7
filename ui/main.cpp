#include "core/ScheduleLocation.h"
#include "core/SystemClock.h"
#include "core/system/ExecutableDir.h"
#include "core/system/SessionJournal.h"
#include "core/system/SingleInstance.h"
#include "playerclient/ProcessMediaPlayer.h"
#include "ui/ShowRequestWatch.h"
#include "ui/StartOptions.h"
#include "ui/ToolkitSetup.h"
#include "ui/Unit1.h"
#include "ui/WaylandSession.h"

#include <QApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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

// The program reads only its own options (StartOptions), and Qt's own options (-style, -reverse,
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
// holds it, asking it for its window unless `ask` says nothing. What the
// claim could not set up it leaves out: the program runs all the same, since
// its chimes matter more, and says why.
SingleInstance claimSchedule(const std::string& schedule, SingleInstance::Ask ask) {
    SingleInstance instance(
        schedule, [](const char* name) { return std::getenv(name); }, std::chrono::seconds(2), ask);
    if (instance.outcome() != SingleInstance::Outcome::Holder) {
        return instance;
    }
    const ScheduleLock& lock = instance.lock();
    if (!lock.holdsAny()) {
        std::fprintf(stderr,
                     "velmora: 无法确认日程是否已在使用，照常启动 / "
                     "cannot tell whether the schedule is in use; starting anyway (%s)\n",
                     lock.problem().c_str());
    }
    if (lock.stranger() != 0) {
        std::fprintf(stderr,
                     "velmora: 另一个用户的进程 %d 锁住了这个日程，照常启动 / "
                     "process %d of another user holds a lock on this schedule; starting anyway\n",
                     static_cast<int>(lock.stranger()), static_cast<int>(lock.stranger()));
    }
    if (!instance.handoverProblem().empty()) {
        std::fprintf(stderr,
                     "velmora: 以后的启动无法唤出这个窗口 / "
                     "later starts cannot bring up this window (%s)\n",
                     instance.handoverProblem().c_str());
    }
    return instance;
}

} // namespace

int main(int argc, char* argv[]) {
    // --version and --help answer on the terminal and end, with no display
    // and no claim on the schedule; every other argument is ignored.
    const StartOptions options(argc, argv);
    if (options.action() == StartOptions::Action::ShowVersion) {
        return StartOptions::answer(StartOptions::versionText());
    }

    // Over a file-size limit (ulimit -f) a write raises SIGXFSZ, which would
    // end the program in the middle of a save. Ignored, the write fails with
    // EFBIG and the save reports a full disk like any other failed save.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::string dataDir =
        scheduleLocation(executableDir(), [](const char* name) { return std::getenv(name); });
    if (options.action() == StartOptions::Action::ShowHelp) {
        return StartOptions::answer(StartOptions::helpText(dataDir + "bs.dat"));
    }
    // The session starts the program at login for every user; one who never
    // kept a schedule gets nothing, not even a display connection.
    if (options.atLogin() && !holdsSchedule(dataDir)) {
        return 0;
    }

    // The schedule is claimed before the toolkit starts: a second start hands
    // over to the running program without connecting to any display. A start
    // at login that finds the program running already (a second autostart
    // entry, a new login after the session crashed) leaves it as it is: it
    // brings up no window and ends.
    SingleInstance instance =
        claimSchedule(dataDir + "bs.dat", options.atLogin() ? SingleInstance::Ask::Nothing
                                                            : SingleInstance::Ask::ToShow);
    switch (instance.outcome()) {
    case SingleInstance::Outcome::Holder:
        break;
    case SingleInstance::Outcome::Shown:
    case SingleInstance::Outcome::Elsewhere:
        return 0;
    case SingleInstance::Outcome::NoAnswer:
        say("另一个 Velmora 正在使用这个日程，但没有响应 / "
            "another Velmora holds this schedule but does not answer");
        return 1;
    case SingleInstance::Outcome::Unreachable:
        std::fprintf(stderr,
                     "velmora: 另一个 Velmora 正在使用这个日程 (进程 %d) / "
                     "another Velmora (process %d) holds this schedule\n",
                     static_cast<int>(instance.holder()), static_cast<int>(instance.holder()));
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
    if (instance.socket() >= 0) {
        requests.emplace(instance.socket());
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
    TForm1 Form1(dataDir, std::make_unique<ProcessMediaPlayer>(), clock, &instance.lock());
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
