#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

// One object of a program's accessibility tree, as a screen reader addresses
// it: the program's name on the accessibility bus and the object's path.
struct AtSpiNode {
    QString service;
    QDBusObjectPath path;

    bool isNull() const { return service.isEmpty(); }
    bool operator==(const AtSpiNode &other) const
    {
        return service == other.service && path == other.path;
    }
};

// What a screen reader needs of a node, read in one pass.
struct AtSpiControl {
    AtSpiNode node;
    QString name;
    QString roleName;
    quint64 states = 0;
};

// The accessibility stack of a desktop session, of the test's own: a session
// bus, the accessibility bus launcher and the registry, started in that
// order, before any program, with a screen reader's request for the bridge
// on; and a connection to the accessibility bus through which the test reads
// and drives programs as a screen reader does; keys go through the display
// server, as a keyboard's do.
class AtSpiDesktop : public QObject {
    Q_OBJECT

public:
    // The AT-SPI state numbers the tests use.
    enum State {
        Focusable = 11,
        Focused = 12,
        Showing = 25,
        Visible = 30,
    };

    AtSpiDesktop();
    ~AtSpiDesktop() override;

    // Empty when the stack runs; else what failed.
    QString error() const { return m_error; }
    // The environment of a program started on this desktop: its session bus.
    QProcessEnvironment environment(
        const QProcessEnvironment &base = QProcessEnvironment::systemEnvironment()) const;
    QString sessionBusAddress() const { return m_sessionAddress; }

    // The application root of the process, once it has registered; waits on
    // the registry's events as long as it takes (the test's own time-out is
    // the bound).
    AtSpiNode waitForApplication(qint64 processId);
    // The application's visible controls below node (windows included),
    // depth first.
    QList<AtSpiControl> showingControls(const AtSpiNode &node);
    AtSpiControl control(const AtSpiNode &node);
    QString name(const AtSpiNode &node);
    quint64 states(const AtSpiNode &node);
    QList<AtSpiNode> children(const AtSpiNode &node);
    // The table's cell, through the table interface.
    AtSpiNode cellAt(const AtSpiNode &table, int row, int column);
    int rowCount(const AtSpiNode &table);

    // A key by its X keysym, pressed and released, or each Latin-1 character of text.
    void pressKey(quint32 keysym);
    void typeText(const QString &text);
    // Asks for the control's action as a screen reader's "activate" does,
    // without waiting for the answer: a modal dialog it opens answers only
    // when it closes.
    void startAction(const AtSpiNode &node, int index = 0);
    // The node that took the focus last, as the program announced it.
    AtSpiNode focused() const { return m_focused; }
    // Presses the key until the focus lands on a control that matches (not
    // at all when it is there); at most presses times. The control, or a
    // null node. Call it once the program has stopped moving the focus by
    // itself (a page has slid in to its end).
    AtSpiNode pressUntilFocused(
        quint32 keysym, int presses, const std::function<bool(const AtSpiControl &)> &matches);
    // The controls the last pressUntilFocused() passed, role and name.
    QStringList visited() const { return m_visited; }
    // Handles the bus's events until done() holds; each event or a short
    // tick checks again, without an upper limit.
    void waitUntil(const std::function<bool()> &done);

    static constexpr quint32 keyTab = 0xff09;
    static constexpr quint32 keyReturn = 0xff0d;
    static constexpr quint32 keyEscape = 0xff1b;
    static constexpr quint32 keyHome = 0xff50;
    static constexpr quint32 keySpace = 0x20;

signals:
    void eventArrived();

private slots:
    // Any signature: Qt's events carry an older last argument than the registry's.
    void onStateChanged(const QDBusMessage &message);
    void onChildrenChanged(const QDBusMessage &message);

private:
    bool startProcess(QProcess &process, const QString &program, const QStringList &arguments);
    bool startSessionBus();
    bool startAccessibilityBus();
    bool listen();
    QDBusMessage call(const AtSpiNode &node, const QString &interface, const QString &method,
        const QVariantList &arguments = QVariantList());
    QVariant property(const AtSpiNode &node, const QString &interface, const QString &name);
    void collect(const AtSpiNode &node, int depth, QList<AtSpiControl> &found);
    int keyCode(quint32 keysym);

    QProcess m_sessionBus;
    QProcess m_launcher;
    QProcess m_registry;
    QString m_sessionAddress;
    QString m_accessibilityAddress;
    std::unique_ptr<QDBusConnection> m_bus;
    AtSpiNode m_focused;
    int m_focusChanges = 0;
    QStringList m_visited;
    QHash<quint32, int> m_keyCodes;
    xcb_connection_t *m_display = nullptr;
    QString m_error;
};
