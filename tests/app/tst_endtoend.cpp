#include "agent/agentclient.h"
#include "app/startup.h"
#include "compose/contentlistmodel.h"
#include "compose/uploadview.h"
#include "data/settingskeys.h"
#include "editor/contentdetaileditor.h"
#include "editor/webeditorbridge.h"
#include "shell/mainwindow.h"
#include "shell/slidingstackedwidget.h"
#include "site/iwwcontrol.h"
#include "site/wwcontrolfactory.h"
#include "tests/agent/agentfixture.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/tusserverfixture.h"
#include "tests/common/webenginesandbox.h"
#include "tests/common/windowmanager.h"
#include "tests/editor/webpagetools.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

IsolatedHome home;
WebEngineSandbox sandbox;

namespace {

constexpr int pageStartMs = 15000;
constexpr int registrationMs = 20000;
constexpr int uploadMs = 30000;

// The entry's folder: its name is the entry's title, long enough for the
// editor's title rule.
const QString folderName = QStringLiteral("종단 시험 자료 세 파일 모음");
const QString typedDescription = QStringLiteral("seller notes");

struct SourceFile {
    const char *name;
    qint64 size;
};
const SourceFile sourceFiles[] = {
    { "a-small.mp4", 10 },
    { "b-middle.mkv", 300 * 1024 + 7 },
    { "c-large.avi", 3 * 1024 * 1024 + 17 },
};

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex()
                                                                 : QByteArray();
}

bool writeRandomFile(const QString &path, qint64 size, quint32 seed)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == size;
}

} // namespace

// What a seller does, from the login to the files on the upload server: the
// real main window against sitesim, the shipped engine plugin, the upload
// agent program that the engine starts, and the real tus server.
class tst_EndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void folderRegisteredAndUploadedIntact();

private:
    template <typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }
    void logIn();
    void addFolderAndDescribe();
    void registerEntry();
    void checkUploaded();
    void checkAgentInheritedNothing();
    void checkAgentWindowPlace();

    QTemporaryDir m_files;
    std::unique_ptr<TusServerFixture> m_tus;
    std::unique_ptr<SiteFixture> m_site;
    std::unique_ptr<AgentFixture> m_agent;
    std::unique_ptr<mainwindow> m_window;
    UploadView *m_view = nullptr;
    ContentListModel *m_model = nullptr;
};

void tst_EndToEnd::initTestCase()
{
    initSettingsStore();
    QVERIFY(m_files.isValid());
    const QDir folder(m_files.filePath(folderName));
    QVERIFY(QDir().mkpath(folder.path()));
    quint32 seed = 1;
    for (const SourceFile &file : sourceFiles)
        QVERIFY(writeRandomFile(folder.filePath(QLatin1String(file.name)), file.size, seed++));

    m_tus = std::make_unique<TusServerFixture>();
    QVERIFY(m_tus->isReady());
    // The test binary does not lie beside the programs: name the shipped
    // engine's folder and the agent it starts.
    m_site = std::make_unique<SiteFixture>(
        m_tus->confLines() + "[engine]\nfolder=" PAXENDO_PROGRAM_DIR "/engines\n");
    QVERIFY(m_site->isReady());
    qputenv("PAXENDO_UPLOAD_AGENT", PAXENDO_PROGRAM_DIR "/uploadagent");
    m_agent = std::make_unique<AgentFixture>();

    // stowline's own start-up, up to its main window.
    Startup::prepareLook();
    QVERIFY(Startup::ensureUploadEngine(*wwControlFactory::instance()->defaultControl()));
    m_window = std::make_unique<mainwindow>();
    m_view = m_window->findChild<UploadView *>(QStringLiteral("uploadView"));
    QVERIFY(m_view);
    m_model = qobject_cast<ContentListModel *>(
        m_view->findChild<QTreeView *>(QStringLiteral("contentListView"))->model());
    QVERIFY(m_model);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_EndToEnd::cleanupTestCase()
{
    m_window.reset();
    // Stops the agent that the engine started, whichever process it is.
    m_agent.reset();
    m_site.reset();
    m_tus.reset();
}

void tst_EndToEnd::logIn()
{
    auto *pager = child<SlidingStackedWidget>("mainViewPager");
    QCOMPARE(pager->currentIndex(), 0);
    auto *id = child<QLineEdit>("userIdEdit");
    auto *password = child<QLineEdit>("userPasswordEdit");
    QTest::mouseClick(id, Qt::LeftButton);
    QTest::keyClicks(id, QStringLiteral("demo"));
    QTest::mouseClick(password, Qt::LeftButton);
    QTest::keyClicks(password, QStringLiteral("demo1234"));
    QSignalSpy slid(pager, &SlidingStackedWidget::animationFinished);
    QTest::mouseClick(child<QPushButton>("buttonLogin"), Qt::LeftButton);
    QTRY_COMPARE(slid.count(), 1);
    QCOMPARE(pager->currentIndex(), 1);
    QCOMPARE(child<SlidingStackedWidget>("stackBody")->currentWidget(), m_view);
}

// The seller adds the folder, writes a description in the editor's page,
// saves it and ticks the entry.
void tst_EndToEnd::addFolderAndDescribe()
{
    m_view->addContentFromPath(m_files.filePath(folderName));
    QTRY_VERIFY(!m_view->isScanning());
    QCOMPARE(m_model->rowCount(), 1);
    const QSharedPointer<CONTENT_DATA> entry = m_model->content(0);
    QVERIFY(entry);
    QCOMPARE(entry->files.size(), int(std::size(sourceFiles)));

    ContentDetailEditor *editor = m_view->detailEditor();
    QTRY_COMPARE(editor->contentItem(), entry->item);
    QTRY_VERIFY_WITH_TIMEOUT(editor->editorBridge()->isPageConnected(), pageStartMs);
    auto *page = editor->findChild<QWebEngineView *>(QStringLiteral("contentEditor"));
    QVERIFY(page);
    QVERIFY(WebPageTools::click(page, QStringLiteral("#editor")));
    QTest::keyClicks(page->focusProxy(), typedDescription);
    QTRY_COMPARE(editor->editorBridge()->readNow().html,
        QStringLiteral("<p>") + typedDescription + QStringLiteral("</p>"));
    QTest::mouseClick(
        editor->findChild<QPushButton *>(QStringLiteral("contentEditSaveButton")), Qt::LeftButton);
    QCOMPARE(entry->description, QStringLiteral("<p>") + typedDescription + QStringLiteral("</p>"));

    m_model->setChecked(0, true);
    QVERIFY(m_model->isChecked(0));
}

void tst_EndToEnd::registerEntry()
{
    AlertCatcher alerts;
    m_view->findChild<QPushButton *>(QStringLiteral("registerContentButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(alerts.texts(),
        QStringList { QStringLiteral("컨텐츠 등록이 완료되었습니다.") }, registrationMs);
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(m_view->isEnabled());
    const QList<sitesim::Request> sent = m_site->server().requests("/module/contents_write.php");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().formValue(QStringLiteral("title")), folderName);
    QCOMPARE(sent.first().formValue(QStringLiteral("contents")),
        QStringLiteral("<p>") + typedDescription + QStringLiteral("</p>"));
}

// Every file is done in the agent's report, and the server holds it byte for
// byte with the fingerprint the site was told.
void tst_EndToEnd::checkUploaded()
{
    for (const SourceFile &file : sourceFiles)
        QTRY_COMPARE_WITH_TIMEOUT(
            m_agent->state(QLatin1String(file.name)), QStringLiteral("done"), uploadMs);
    QCOMPARE(m_agent->files().size(), int(std::size(sourceFiles)));
    // The agent asked the site which local file each item is.
    QCOMPARE(m_site->server().requests("/module/upload_files.php").size(), 1);
    const QDir folder(m_files.filePath(folderName));
    for (const SourceFile &file : sourceFiles) {
        QJsonObject complete;
        for (const QJsonObject &event : m_tus->events(QStringLiteral("complete"))) {
            if (event.value(QLatin1String("filename")).toString() == QLatin1String(file.name))
                complete = event;
        }
        QVERIFY2(!complete.isEmpty(), file.name);
        QVERIFY2(complete.value(QLatin1String("ok")).toBool(),
            qPrintable(complete.value(QLatin1String("reason")).toString()));
        QCOMPARE(sha256Of(complete.value(QLatin1String("path")).toString()),
            sha256Of(folder.filePath(QLatin1String(file.name))));
    }
}

namespace {

// What a process's descriptors refer to, by number; eventfds and the like
// ("anon_inode:") and the null device, which every process opens for
// itself, have no identity to compare.
QMap<int, QString> openFiles(const QString &pid)
{
    QMap<int, QString> files;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (!target.isEmpty() && !target.startsWith(QLatin1String("anon_inode:"))
            && target != QLatin1String("/dev/null"))
            files.insert(fd.toInt(), target);
    }
    return files;
}

} // namespace

// The agent the engine started from this process, which holds the web
// engine's sockets and files, shares none of them: it has only its own.
void tst_EndToEnd::checkAgentInheritedNothing()
{
    const QString agent
        = QString::number(m_agent->status().value(QLatin1String("pid")).toVariant().toLongLong());
    const QMap<int, QString> ours = openFiles(QStringLiteral("self"));
    QVERIFY2(std::any_of(ours.cbegin(), ours.cend(),
                 [](const QString &file) { return file.endsWith(QLatin1String(".pak")); }),
        "the web engine's resources are open in this process");
    const QMap<int, QString> theirs = openFiles(agent);
    QVERIFY(!theirs.isEmpty());
    QStringList shared;
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        // The standard three are the null device and the agent's own log.
        if (it.key() > 2 && ours.values().contains(it.value()))
            shared.append(QStringLiteral("%1 -> %2").arg(it.key()).arg(it.value()));
    }
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QLatin1Char('\n'))));
}

// The agent's window, shown by the job, opens in the screen's corner and
// leaves the register button of the uploader's window free.
void tst_EndToEnd::checkAgentWindowPlace()
{
    const QJsonArray place = m_agent->status()
                                 .value(QLatin1String("window"))
                                 .toObject()
                                 .value(QLatin1String("geometry"))
                                 .toArray();
    QCOMPARE(place.size(), 4);
    const QRect agentWindow(
        place.at(0).toInt(), place.at(1).toInt(), place.at(2).toInt(), place.at(3).toInt());
    auto *button = m_view->findChild<QPushButton *>(QStringLiteral("registerContentButton"));
    const QRect registerButton(button->mapToGlobal(QPoint(0, 0)), button->size());
    QVERIFY2(!agentWindow.intersects(registerButton),
        qPrintable(QStringLiteral("agent %1,%2 %3x%4; button %5,%6 %7x%8")
                       .arg(agentWindow.x())
                       .arg(agentWindow.y())
                       .arg(agentWindow.width())
                       .arg(agentWindow.height())
                       .arg(registerButton.x())
                       .arg(registerButton.y())
                       .arg(registerButton.width())
                       .arg(registerButton.height())));
}

void tst_EndToEnd::folderRegisteredAndUploadedIntact()
{
    logIn();
    addFolderAndDescribe();
    // The work page as the seller sees it just before registering.
    const QImage shot = m_window->grab().toImage();
    QVERIFY(!shot.isNull());
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/endtoend-workpage.png"));
    registerEntry();
    checkUploaded();
    checkAgentInheritedNothing();
    checkAgentWindowPlace();
}

// openbox must run before the application connects to the display; the
// embedded browser needs shared OpenGL contexts before the application exists.
int main(int argc, char **argv)
{
    WindowManager windowManager;
    if (!windowManager.isReady())
        return 1;
    Startup::prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_EndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
