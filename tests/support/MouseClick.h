#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

// Presses and releases a mouse button at a point of a widget in a shown
// window. The events go to the window, as the platform delivers them, so Qt
// itself finds the widget under the point and turns a right press into a
// context-menu request.
inline void clickAt(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPointF local = widget->mapTo(top, at);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}
