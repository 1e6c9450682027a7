#include "ui/SleepTrim.h"

#include "core/system/ImageTrim.h"

#include <QAbstractEventDispatcher>
#include <QThread>

SleepTrim::SleepTrim(QObject* parent) : QObject(parent) {
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (loop == nullptr) {
        return;
    }
    connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (trimming_) {
            trimImage();
        }
    });
}
