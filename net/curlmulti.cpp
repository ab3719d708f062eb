#include "net/curlmulti.h"

#include "net/netlog.h"
#include "net/socketclose.h"

#include <QSocketNotifier>
#include <QThreadStorage>

#include <mutex>

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlMulti &CurlMulti::forThisThread()
{
    static QThreadStorage<CurlMulti *> perThread;
    if (!perThread.hasLocalData())
        perThread.setLocalData(new CurlMulti);
    return *perThread.localData();
}

CurlMulti::CurlMulti()
{
    initCurlOnce();
    m_share = curl_share_init();
    // One thread uses the share, so it needs no locks.
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);

    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, maxConnectionsPerHost);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it)
        curl_multi_remove_handle(m_multi, it.key());
    // The thread's event loop is gone: curl closes its kept connections
    // without asking for their sockets to be watched any longer; their
    // notifiers go with this object.
    for (CURL *easy : qAsConst(m_idle))
        curl_easy_cleanup(easy);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, nullptr);
    curl_multi_cleanup(m_multi);
    curl_share_cleanup(m_share);
}

CURL *CurlMulti::takeHandle()
{
    return m_idle.isEmpty() ? curl_easy_init() : m_idle.takeLast();
}

void CurlMulti::giveBack(CURL *easy)
{
    if (m_idle.size() >= maxIdleHandles) {
        curl_easy_cleanup(easy);
        return;
    }
    curl_easy_reset(easy);
    m_idle.append(easy);
}

bool CurlMulti::add(CURL *easy, Done done)
{
    curl_easy_setopt(easy, CURLOPT_SHARE, m_share);
    // A connection keeps the close callback of the request that opened it.
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlMulti::onCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    m_adding = true;
    const CURLMcode code = curl_multi_add_handle(m_multi, easy);
    m_adding = false;
    if (code != CURLM_OK) {
        qCWarning(lcNet) << "curl_multi_add_handle:" << curl_multi_strerror(code);
        return false;
    }
    m_running.insert(easy, std::move(done));
    // Sent now rather than at the next turn of the event loop; an end that
    // comes at once is still reported from the event loop, after start().
    // The time-out of 0 that adding asked for is served by this call (the
    // timer was not even set for it); curl names the next one itself, as it
    // differs from that 0.
    m_timer.stop();
    int running = 0;
    curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    if (running < m_running.size())
        QMetaObject::invokeMethod(this, &CurlMulti::reportDone, Qt::QueuedConnection);
    return true;
}

void CurlMulti::remove(CURL *easy)
{
    if (m_running.remove(easy) > 0)
        curl_multi_remove_handle(m_multi, easy);
}

int CurlMulti::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    static_cast<CurlMulti *>(self)->watch(socket, what);
    return 0;
}

int CurlMulti::onTimer(CURLM *, long timeoutMs, void *self)
{
    auto *multi = static_cast<CurlMulti *>(self);
    if (multi->m_adding)
        return 0;
    // curl must not be called from its own callback: the timer runs it from
    // the event loop, at once for a time-out of 0.
    if (timeoutMs < 0)
        multi->m_timer.stop();
    else
        multi->m_timer.start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

int CurlMulti::onCloseSocket(void *self, curl_socket_t socket)
{
    auto *multi = static_cast<CurlMulti *>(self);
    const Watch watch = multi->m_watches.take(socket);
    // Possibly from inside the notifier's own signal; off at once, gone later.
    for (QSocketNotifier *notifier : { watch.read, watch.write }) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    return closeSocket(qintptr(socket)) ? 0 : 1;
}

void CurlMulti::watch(curl_socket_t socket, int what)
{
    Watch &watch = m_watches[socket];
    watch.readWanted = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (watch.readWanted && !watch.read) {
        watch.read = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
        connect(
            watch.read, &QSocketNotifier::activated, this, [this, socket] { readable(socket); });
    } else if (watch.readWanted) {
        watch.read->setEnabled(true);
    }
    if (wantWrite && !watch.write) {
        watch.write = new QSocketNotifier(qintptr(socket), QSocketNotifier::Write, this);
        connect(watch.write, &QSocketNotifier::activated, this,
            [this, socket] { act(socket, CURL_CSELECT_OUT); });
    } else if (watch.write) {
        watch.write->setEnabled(wantWrite);
    }
}

void CurlMulti::readable(curl_socket_t socket)
{
    const auto found = m_watches.find(socket);
    if (found == m_watches.end())
        return;
    if (found->readWanted) {
        act(socket, CURL_CSELECT_IN);
        return;
    }
    // An idle kept connection: curl looks at it when a request would reuse it.
    found->read->setEnabled(false);
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    reportDone();
}

void CurlMulti::reportDone()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL *easy = message->easy_handle;
        const CURLcode result = message->data.result;
        const auto found = m_running.find(easy);
        if (found == m_running.end())
            continue;
        const Done done = std::move(found.value());
        m_running.erase(found);
        curl_multi_remove_handle(m_multi, easy);
        done(result);
    }
}
