#include "ui/ToolkitHost.h"

#include "core/HeapTrim.h"

#include <QCoreApplication>

void ToolkitHost::releaseMemory() {
    trimHeap();
}

void ToolkitHost::runPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
