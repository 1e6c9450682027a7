#include "ui/SleepTrim.h"

#include "core/system/ImageTrim.h"

#include <QAbstractEventDispatcher>
#include <QThread>

SleepTrim::SleepTrim(QObject* parent) : QObject(parent) {
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (loop != nullptr) {
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &SleepTrim::sleeping);
    }
}

void SleepTrim::sleeping() {
    if (trimming_) {
        // What runs after the trim: the rest of this, and the toolkit's call
        // of it on its way back to the sleep.
        trimImage({codeHere(), __builtin_extract_return_addr(__builtin_return_address(0))});
    }
}
