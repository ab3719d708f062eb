#include "app/startup.h"

#include "app/applog.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QVector>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace Startup {

namespace {

    // Bounds of what is read from the window manager's properties, in 32-bit units.
    constexpr uint32_t maxClientWindows = 4096;
    constexpr uint32_t maxTitleUnits = 1024;

    struct ReplyDeleter {
        void operator()(void *reply) const { std::free(reply); }
    };
    template <typename T> using Reply = std::unique_ptr<T, ReplyDeleter>;

    // A connection of our own to the display, apart from Qt's.
    class Display {
    public:
        Display()
            : m_connection(xcb_connect(nullptr, &m_screenNumber))
        {
        }
        ~Display() { xcb_disconnect(m_connection); }
        Display(const Display &) = delete;
        Display &operator=(const Display &) = delete;

        bool isValid() const { return xcb_connection_has_error(m_connection) == 0; }
        xcb_connection_t *connection() const { return m_connection; }

        xcb_window_t root() const
        {
            xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
            for (int i = 0; i < m_screenNumber && it.rem; ++i)
                xcb_screen_next(&it);
            return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
        }

        xcb_atom_t atom(const char *name) const
        {
            const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection,
                xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr));
            return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }

        Reply<xcb_get_property_reply_t> property(
            xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t maxUnits) const
        {
            return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, window, property, type, 0, maxUnits), nullptr));
        }

        // The server's current time, read from the notice of a property change on
        // a window of our own; window managers weigh requests by it.
        xcb_timestamp_t serverTime() const
        {
            const xcb_window_t window = xcb_generate_id(m_connection);
            const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root(), 0, 0, 1, 1, 0,
                XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
            xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME,
                XCB_ATOM_STRING, 8, 0, nullptr);
            xcb_flush(m_connection);
            xcb_timestamp_t time = XCB_CURRENT_TIME;
            while (const Reply<xcb_generic_event_t> event { xcb_wait_for_event(m_connection) }) {
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    time = reinterpret_cast<const xcb_property_notify_event_t *>(event.get())->time;
                    break;
                }
            }
            xcb_destroy_window(m_connection, window);
            return time;
        }

    private:
        int m_screenNumber = 0;
        xcb_connection_t *m_connection;
    };

    QVector<xcb_window_t> clientWindows(const Display &display)
    {
        const auto reply = display.property(
            display.root(), display.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, maxClientWindows);
        if (!reply || reply->format != 32)
            return {};
        const auto *windows
            = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t));
        return QVector<xcb_window_t>(windows, windows + count);
    }

    QString windowTitle(
        const Display &display, xcb_window_t window, xcb_atom_t nameAtom, xcb_atom_t utf8Atom)
    {
        const auto reply = display.property(window, nameAtom, utf8Atom, maxTitleUnits);
        if (!reply || reply->format != 8)
            return QString();
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get()));
    }

    // _NET_WM_PID, which Qt sets on its windows; 0 when the window has none.
    qint64 windowPid(const Display &display, xcb_window_t window, xcb_atom_t pidAtom)
    {
        const auto reply = display.property(window, pidAtom, XCB_ATOM_CARDINAL, 1);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return 0;
        return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    }

} // namespace

// Chromium refuses to start its sandbox as root; only then, as in a CI run,
// the embedded browser runs without it. Users' processes keep the sandbox.
void prepareWebEngineSandbox()
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Without a GPU (no DRM render node) OpenGL is a software driver: the web
// views are then composed by Qt Quick's software renderer and the process
// loads no OpenGL at all. The pixels are the same; the driver and its buffers
// took some 130 MiB at the work page. What the environment names is kept.
void prepareWebComposition()
{
    const bool gpu = !QDir(QStringLiteral("/dev/dri"))
                          .entryList({ QStringLiteral("renderD*") }, QDir::System)
                          .isEmpty();
    if (gpu)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

// The window manager lists the managed top-level windows in
// _NET_CLIENT_LIST; their titles are in _NET_WM_NAME, their process ids in
// _NET_WM_PID. Two users on one display both have a window of the title.
WId findTopLevelWindow(const QString &title, qint64 pid)
{
    const Display display;
    if (!display.isValid())
        return 0;
    const xcb_atom_t nameAtom = display.atom("_NET_WM_NAME");
    const xcb_atom_t utf8Atom = display.atom("UTF8_STRING");
    const xcb_atom_t pidAtom = display.atom("_NET_WM_PID");
    for (const xcb_window_t window : clientWindows(display)) {
        if (windowTitle(display, window, nameAtom, utf8Atom) == title
            && (pid <= 0 || windowPid(display, window, pidAtom) == pid))
            return window;
    }
    return 0;
}

// The request names the user as its source (2) and carries the server's
// current time: the user started the program again just now, so the window
// manager should not treat the request as focus stealing. The window
// manager also restores a minimised window.
void activateTopLevelWindow(WId window)
{
    const Display display;
    if (!display.isValid())
        return;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = display.atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = display.serverTime();
    event.data.data32[2] = XCB_WINDOW_NONE;
    const xcb_void_cookie_t sent = xcb_send_event_checked(display.connection(), 0, display.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    // Waiting for the server's answer makes sure it has the request before
    // the connection closes.
    const Reply<xcb_generic_error_t> error(xcb_request_check(display.connection(), sent));
    if (error)
        qCWarning(lcApp, "stowline: the window manager could not be asked to activate the window");
}

} // namespace Startup
