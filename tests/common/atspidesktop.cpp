/*
 * Brings up a private accessibility stack and drives programs on it from outside, over D-Bus and
 * X. The constructor starts the session bus, the launcher and the registry, each needing an
 * address from the step before, then subscribes to focus and tree events; the first failure stops
 * the chain and leaves its reason in m_error. Queries are blocking calls on m_bus that turn a
 * failed reply into an empty value. Incoming events update m_focused and m_focusChanges and emit
 * eventArrived(), which wakes waitUntil(). Key presses go to the X server instead, and
 * pressUntilFocused() joins both sides by waiting for the focus event each press causes.
 */
#include "tests/common/atspidesktop.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Has to stay above the nodes below that copy it: objects at namespace scope are initialised in
// the order they are defined within a file.
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString eventInterface = QStringLiteral("org.a11y.atspi.Event.Object");
// The object whose children are the running applications, while registryNode is the one that takes
// event registrations.
const AtSpiNode registryRoot { registryService,
    QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root")) };
const AtSpiNode registryNode { registryService,
    QDBusObjectPath(QStringLiteral("/org/a11y/atspi/registry")) };
// A tree deeper than this, or with more controls, is not a window's.
constexpr int maxDepth = 64;
constexpr int maxControls = 20000;
// How often a wait looks again when no event came.
constexpr int tickMs = 100;

// Consumes one (service, path) structure from the argument, so repeated calls on an open array
// step through its elements.
AtSpiNode readNode(const QDBusArgument &argument)
{
    AtSpiNode node;
    argument.beginStructure();
    argument >> node.service >> node.path;
    argument.endStructure();
    return node;
}

// An error reply or one without arguments gives an invalid QVariant, which callers convert to an
// empty string, 0 or an empty list. They need no error check of their own, but cannot tell a
// failed call from an empty answer.
QVariant firstArgument(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst()
        : QVariant();
}

} // namespace

AtSpiDesktop::AtSpiDesktop()
    : m_display(xcb_connect(nullptr, nullptr))
{
    if (startSessionBus() && startAccessibilityBus())
        listen();
}

AtSpiDesktop::~AtSpiDesktop()
{
    xcb_disconnect(m_display);
    // Our own handle goes first. Qt keeps a named connection open until it is disconnected by
    // name, hence the two calls that follow.
    m_bus.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("atspi-desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("atspi-desktop-session"));
    // Stopped in the reverse of the starting order, so that no process loses the bus it depends on
    // while it is still running.
    for (QProcess *process : { &m_registry, &m_launcher, &m_sessionBus }) {
        process->terminate();
        process->waitForFinished();
    }
}

QProcessEnvironment AtSpiDesktop::environment(const QProcessEnvironment &base) const
{
    // A copy of base in which the private session bus replaces any address inherited from the real
    // desktop. The address is known only after startSessionBus().
    QProcessEnvironment environment = base;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    return environment;
}

bool AtSpiDesktop::startProcess(
    QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProcessEnvironment(environment());
    // Error output goes straight to the test's own, so messages of the helpers appear in its log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        m_error = program + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    return true;
}

bool AtSpiDesktop::startSessionBus()
{
    m_sessionBus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Not started through startProcess(), since the environment set there needs the address this
    // process has yet to print. With --nofork the daemon remains our child and can be terminated
    // later; --print-address=1 writes the address to standard output.
    m_sessionBus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--print-address=1") });
    QByteArray output;
    // The address may arrive in pieces, so output is gathered up to the line break. If the daemon
    // exits first, waitForReadyRead() returns false and ends the loop; with nothing printed the
    // address stays empty and is reported below.
    while (!output.contains('\n') && m_sessionBus.waitForReadyRead(-1))
        output += m_sessionBus.readAllStandardOutput();
    m_sessionAddress = QString::fromUtf8(output.left(output.indexOf('\n')));
    if (m_sessionAddress.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    return true;
}

// The launcher starts the accessibility bus at once; the registry is then
// started on it, and a screen reader's request for the bridge is made.
bool AtSpiDesktop::startAccessibilityBus()
{
    const QString busService = QStringLiteral("org.a11y.Bus");
    if (!startProcess(m_launcher, QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
            { QStringLiteral("--launch-immediately") }))
        return false;
    QDBusConnection session
        = QDBusConnection::connectToBus(m_sessionAddress, QStringLiteral("atspi-desktop-session"));
    // Ends as well when the launcher dies, which would otherwise hang the test. GetAddress then
    // fails, and its error message becomes part of m_error.
    waitUntil([&] {
        return m_launcher.state() != QProcess::Running
            || session.interface()->isServiceRegistered(busService).value();
    });
    const QDBusMessage address = session.call(QDBusMessage::createMethodCall(
        busService, QStringLiteral("/org/a11y/bus"), busService, QStringLiteral("GetAddress")));
    m_accessibilityAddress = firstArgument(address).toString();
    if (m_accessibilityAddress.isEmpty()) {
        m_error
            = QStringLiteral("the launcher gave no accessibility bus: ") + address.errorMessage();
        return false;
    }
    QDBusMessage enable
        = QDBusMessage::createMethodCall(busService, QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage enabled = session.call(enable);
    if (enabled.type() != QDBusMessage::ReplyMessage) {
        m_error
            = QStringLiteral("the screen reader could not be turned on: ") + enabled.errorMessage();
        return false;
    }

    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_accessibilityAddress, QStringLiteral("atspi-desktop")));
    if (!m_bus->isConnected()) {
        m_error = QStringLiteral("no connection to ") + m_accessibilityAddress;
        return false;
    }
    QProcessEnvironment registryEnvironment = environment();
    // Tells the registry which accessibility bus to join.
    registryEnvironment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), m_accessibilityAddress);
    m_registry.setProcessEnvironment(registryEnvironment);
    m_registry.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_registry.start(QStringLiteral("/usr/libexec/at-spi2-registryd"), QStringList());
    waitUntil([&] {
        // Compares with NotRunning, not with "other than Running": start() has not been waited
        // for, so the process may still be Starting, and that must not end the wait.
        return m_registry.state() == QProcess::NotRunning
            || m_bus->interface()->isServiceRegistered(registryService).value();
    });
    // The wait ends for either of two reasons, so the name is looked up again to tell success from
    // a registry that exited.
    if (!m_bus->interface()->isServiceRegistered(registryService).value()) {
        m_error = QStringLiteral("the registry did not start");
        return false;
    }
    return true;
}

// Programs send only the events some listener has asked the registry for.
bool AtSpiDesktop::listen()
{
    for (const QString &event : { QStringLiteral("object:state-changed:focused"),
             QStringLiteral("object:children-changed") }) {
        const QDBusMessage reply = call(registryNode, QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("RegisterEvent"), { event, QStringList(), QString() });
        if (reply.type() != QDBusMessage::ReplyMessage) {
            m_error = QStringLiteral("RegisterEvent: ") + reply.errorMessage();
            return false;
        }
    }
    // Registering makes programs send the events; this makes them reach us. The empty service and
    // path match any sender and any object, as the programs under test are not known yet.
    m_bus->connect(QString(), QString(), eventInterface, QStringLiteral("StateChanged"), this,
        SLOT(onStateChanged(QDBusMessage)));
    m_bus->connect(QString(), QString(), eventInterface, QStringLiteral("ChildrenChanged"), this,
        SLOT(onChildrenChanged(QDBusMessage)));
    return true;
}

void AtSpiDesktop::onStateChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // Losing the focus is announced too, with 0 as second argument, and is ignored. The size is
    // tested first, as at() must not go past the end.
    if (arguments.size() >= 2 && arguments.at(0).toString() == QLatin1String("focused")
        && arguments.at(1).toInt() == 1) {
        // The sender's bus name and the object path together form the node's address, so it can be
        // queried later like any other.
        m_focused = { message.service(), QDBusObjectPath(message.path()) };
        // Counts announcements rather than different nodes, so a wait also notices focus returning
        // to the same control.
        ++m_focusChanges;
    }
    emit eventArrived();
}

void AtSpiDesktop::onChildrenChanged(const QDBusMessage &)
{
    // Nothing is stored: a waiting condition, such as the one in waitForApplication(), is simply
    // evaluated again.
    emit eventArrived();
}

void AtSpiDesktop::waitUntil(const std::function<bool()> &done)
{
    // The condition is checked before any waiting, so one that already holds returns without
    // handling events.
    while (!done()) {
        QEventLoop loop;
        connect(this, &AtSpiDesktop::eventArrived, &loop, &QEventLoop::quit);
        // The tick covers changes that no event announces, such as a helper process exiting. The
        // loop is the timer's receiver, so a timer still pending when an event came first is
        // dropped along with it.
        QTimer::singleShot(tickMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QDBusMessage AtSpiDesktop::call(const AtSpiNode &node, const QString &interface,
    const QString &method, const QVariantList &arguments)
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(node.service, node.path.path(), interface, method);
    message.setArguments(arguments);
    // Blocks until the reply or the bus time-out, without running the event loop. Focus events
    // that arrive meanwhile are therefore handled later, and m_focused stays the same across a
    // series of calls.
    return m_bus->call(message);
}

QVariant AtSpiDesktop::property(
    const AtSpiNode &node, const QString &interface, const QString &name)
{
    const QDBusMessage reply = call(node, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"), { interface, name });
    // Get wraps the value in a variant of its own, which is unwrapped here. A failed call ends as
    // an invalid QVariant.
    return firstArgument(reply).value<QDBusVariant>().variant();
}

AtSpiNode AtSpiDesktop::waitForApplication(qint64 processId)
{
    AtSpiNode found;
    waitUntil([&] {
        for (const AtSpiNode &application : children(registryRoot)) {
            // The bus knows which process owns each connection, so applications are told apart by
            // process id, not by name. The reply is invalid if an application has left since the
            // list was read; it is then passed over.
            const QDBusReply<uint> owner = m_bus->interface()->servicePid(application.service);
            if (owner.isValid() && qint64(owner.value()) == processId) {
                found = application;
                return true;
            }
        }
        return false;
    });
    return found;
}

QList<AtSpiNode> AtSpiDesktop::children(const AtSpiNode &node)
{
    QList<AtSpiNode> found;
    const QVariant reply
        = firstArgument(call(node, accessibleInterface, QStringLiteral("GetChildren")));
    // A failed call, for instance on a node that has just gone, looks like a node without
    // children.
    if (!reply.canConvert<QDBusArgument>())
        return found;
    const QDBusArgument list = reply.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd())
        found.append(readNode(list));
    list.endArray();
    return found;
}

QString AtSpiDesktop::name(const AtSpiNode &node)
{
    return property(node, accessibleInterface, QStringLiteral("Name")).toString();
}

quint64 AtSpiDesktop::states(const AtSpiNode &node)
{
    const QList<uint> words = qdbus_cast<QList<uint>>(
        firstArgument(call(node, accessibleInterface, QStringLiteral("GetState"))));
    // The state set comes as two 32-bit words, the low one first. State 25 (Showing) is bit 25 of
    // the first word; a state 33 would be bit 1 of the second, hence bit 33 of the result. Any
    // other length counts as no states.
    return words.size() == 2 ? quint64(words.at(0)) | quint64(words.at(1)) << 32 : 0;
}

AtSpiControl AtSpiDesktop::control(const AtSpiNode &node)
{
    return { node, name(node),
        firstArgument(call(node, accessibleInterface, QStringLiteral("GetRoleName"))).toString(),
        states(node) };
}

QList<AtSpiControl> AtSpiDesktop::showingControls(const AtSpiNode &node)
{
    // The starting node itself is not part of the result, only what lies below it.
    QList<AtSpiControl> found;
    collect(node, 0, found);
    return found;
}

// Hidden pages are not entered: a screen reader does not read them either.
void AtSpiDesktop::collect(const AtSpiNode &node, int depth, QList<AtSpiControl> &found)
{
    if (depth > maxDepth || found.size() > maxControls)
        return;
    for (const AtSpiNode &child : children(node)) {
        // A web view's page widget is listed below itself as well.
        if (child == node
            || std::any_of(found.cbegin(), found.cend(),
                [&child](const AtSpiControl &seen) { return seen.node == child; }))
            continue;
        const AtSpiControl read = control(child);
        if (!(read.states & (quint64(1) << Showing)))
            continue;
        // Appended before the descent, so a parent precedes its children and the duplicate check
        // above already knows it.
        found.append(read);
        collect(child, depth + 1, found);
    }
}

AtSpiNode AtSpiDesktop::cellAt(const AtSpiNode &table, int row, int column)
{
    const QVariant reply = firstArgument(call(table, QStringLiteral("org.a11y.atspi.Table"),
        QStringLiteral("GetAccessibleAt"), { row, column }));
    // A failed call, such as for a cell that does not exist, yields a null node.
    return reply.canConvert<QDBusArgument>() ? readNode(reply.value<QDBusArgument>()) : AtSpiNode();
}

int AtSpiDesktop::rowCount(const AtSpiNode &table)
{
    return property(table, QStringLiteral("org.a11y.atspi.Table"), QStringLiteral("NRows")).toInt();
}

// Pressed through the display server's XTEST extension, as a keyboard
// would; the display's own keyboard map tells which code carries the keysym
// unshifted.
void AtSpiDesktop::pressKey(quint32 keysym)
{
    const int code = keyCode(keysym);
    // X key codes start at 8, so 0 can stand for "not found". On a usual layout a capital letter
    // sits only in the shifted column, so it ends here and is skipped with a warning.
    if (code == 0) {
        qWarning("no key code for keysym 0x%x", keysym);
        return;
    }
    for (const quint8 type : { XCB_KEY_PRESS, XCB_KEY_RELEASE })
        xcb_test_fake_input(m_display, type, quint8(code), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // xcb buffers requests; without the flush the key could remain in the buffer while the caller
    // waits for its effect.
    xcb_flush(m_display);
}

void AtSpiDesktop::startAction(const AtSpiNode &node, int index)
{
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path.path(),
        QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"));
    message << index;
    // The pending reply is dropped, so a refused action shows only by its missing effect.
    m_bus->asyncCall(message);
}

void AtSpiDesktop::typeText(const QString &text)
{
    // Latin-1 characters are their own keysyms.
    for (const QChar character : text)
        pressKey(character.unicode());
}

int AtSpiDesktop::keyCode(quint32 keysym)
{
    // The map is read on first use and then kept, so a later change of the keyboard layout is not
    // noticed.
    if (m_keyCodes.isEmpty() && m_display) {
        const xcb_setup_t *setup = xcb_get_setup(m_display);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(m_display,
            xcb_get_keyboard_mapping(m_display, setup->min_keycode, quint8(count)), nullptr);
        if (mapping) {
            const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
            // The first, unshifted column of each code; the lowest code wins.
            for (int i = count - 1; i >= 0; --i) {
                // Each code owns a row of keysyms_per_keycode entries. With min_keycode 8 and 7
                // entries per code, i = 2 reads symbols[14], the first column of code 10. An entry
                // of 0 means no symbol. Since i counts down and insert() overwrites, the lowest
                // code remains.
                if (const xcb_keysym_t symbol = symbols[i * mapping->keysyms_per_keycode])
                    m_keyCodes.insert(symbol, setup->min_keycode + i);
            }
        }
        // xcb hands over the reply as malloc'd memory that the caller must release; free() accepts
        // a null pointer.
        free(mapping);
    }
    return m_keyCodes.value(keysym);
}

AtSpiNode AtSpiDesktop::pressUntilFocused(
    quint32 keysym, int presses, const std::function<bool(const AtSpiControl &)> &matches)
{
    // A key's move is the next announced focus on a shown control that
    // still holds it: the program may also move the focus by itself (a page
    // that slides away), and the announcement of a move comes after it.
    const auto holds = [this] {
        if (m_focused.isNull())
            return false;
        const AtSpiControl now = control(m_focused);
        // An item view is announced itself; its current cell holds the focus.
        const bool view = now.roleName == QLatin1String("table")
            || now.roleName == QLatin1String("list") || now.roleName == QLatin1String("tree");
        return (now.states & (quint64(1) << Showing))
            && (view || (now.states & (quint64(1) << Focused)));
    };
    // What has come meanwhile is read first.
    QCoreApplication::processEvents();
    m_visited.clear();
    // When the focus is already on a match, no key is pressed and visited() stays empty.
    if (holds() && matches(control(m_focused)))
        return m_focused;
    for (int i = 0; i < presses; ++i) {
        // Taken before the key is sent, so the announcement it causes is sure to differ from this
        // count.
        const int before = m_focusChanges;
        pressKey(keysym);
        // A new announcement alone is not enough: it may concern a control that is hidden or has
        // lost the focus again. There is no time limit, so a key that moves nothing waits until
        // the test's own time-out.
        waitUntil([&] { return m_focusChanges != before && holds(); });
        const AtSpiControl reached = control(m_focused);
        if (matches(reached))
            return m_focused;
        // Only controls that did not match are listed, so after a failure visited() shows each
        // stop in order, for instance "push button Cancel".
        m_visited.append(reached.roleName + QLatin1Char(' ') + reached.name);
    }
    return AtSpiNode();
}
