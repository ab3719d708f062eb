#pragma once

#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

// The display server's own pointer and window geometry, on a connection of
// its own: presses and moves made with the XTEST extension arrive as a real
// mouse would send them, with root coordinates the server computes, so they
// show faults that synthetic Qt events (whose global position Qt computes from
// its own idea of where the window is) hide.
class XPointer {
public:
    XPointer();
    ~XPointer();
    XPointer(const XPointer &) = delete;
    XPointer &operator=(const XPointer &) = delete;

    bool isReady() const { return m_ready; }

    // In the server's (device) pixels, relative to the root window.
    void moveTo(const QPoint &root);
    // The left button unless another is named (3 is the right one).
    void press(quint8 button = 1);
    void release(quint8 button = 1);
    QPoint position() const;

    // Where the window really is, in device pixels: its origin translated to
    // the root and its size, as the server knows them.
    QRect geometryOf(quintptr window) const;

private:
    void fake(quint8 type, quint8 detail, const QPoint &root);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_ready = false;
};
