/*
 * Gives the tick heap trimming and a pass of non-input Qt events.
 */
#include "ui/ToolkitHost.h"

#include "core/system/HeapTrim.h"

#include <QCoreApplication>

void ToolkitHost::releaseMemory() {
    trimHeap();
}

void ToolkitHost::runPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
