#include "bench/RunBenchmarks.h"
#include "ui/ToolkitSetup.h"

#include <QApplication>
#include <QLoggingCategory>

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform cannot raise a window or size it to its contents,
// and says so each time; the benchmarks' tables are easier to read without.
void dropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.startsWith(QStringLiteral("This plugin does not support"))) {
        previousHandler(type, context, text);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpToolkit();
    // The offscreen platform has no tray; the tray icon's complaint about it
    // would come once per window.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect=false"));
    previousHandler = qInstallMessageHandler(dropPlatformNotices);
    return runBenchmarks(argc, argv);
}
