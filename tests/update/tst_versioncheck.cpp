/*
 * Feeds VersionCheck version documents from a simulated site and verifies the outcome, the
 * requests the site saw, the notices and what was started. Each test gets its own site, program
 * folder, network manager and emptied settings. A shell script named Updater stands in that folder
 * and records how it was called; because it runs as a separate process, tests that expect it poll
 * for its record. The installer dialog opens inside run(), so an InstallerDialogCloser created
 * beforehand has to close it from a timer before the test can continue.
 */
#include "data/settingskeys.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "update/installdownloaddialog.h"
#include "update/versioncheck.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using sitesim::Answer;
using Outcome = VersionCheck::Outcome;

// Lets Outcome be a column type of the test data, which is stored and fetched through the
// meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(VersionCheck::Outcome)

static const IsolatedHome isolatedHome;

namespace {

const QByteArray documentPath = "/app/paxendo/nupload/version.json";
const QByteArray installerPath = "/app/paxendo/nupload/paxendo_sm_setup.exe";

// Keeps the installer dialog's message and closes the dialog once it is on screen and its download
// has reached the site (closing earlier could cancel the download unsent), or 10 s after it showed,
// so that a download never sent fails the checks.
class InstallerDialogCloser : public QObject {
public:
    // Create it before run() and let it go before the site fixture, since it keeps a reference to
    // the server.
    explicit InstallerDialogCloser(const sitesim::Server &site)
        : m_site(site)
    {
        // Connecting by member pointer needs no slot declaration, so the class does without
        // Q_OBJECT and moc.
        connect(&m_poll, &QTimer::timeout, this, &InstallerDialogCloser::closeShownDialog);
        m_poll.start(10);
    }
    QString message() const { return m_message; }

private:
    void closeShownDialog()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<InstallDownloadDialog *>(window);
            // A dialog that exists but is not yet exposed is passed over; the next poll 10 ms
            // later looks again.
            if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                continue;
            // Starts at the first sighting only. Restarting it on each poll would keep the 10 s
            // limit from ever being reached.
            if (!m_shown.isValid())
                m_shown.start();
            if (!m_site.requests(installerPath).isEmpty() || m_shown.hasExpired(10000)) {
                // The text is read before reject(), because run() may destroy the dialog once it
                // is closed.
                m_message = dialog->findChild<QLabel *>(QStringLiteral("messageLabel"))->text();
                dialog->reject();
            }
        }
    }

    const sitesim::Server &m_site;
    QElapsedTimer m_shown;
    QTimer m_poll;
    QString m_message;
};

} // namespace

class tst_VersionCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outcomeOfTheDocument_data();
    void outcomeOfTheDocument();
    void installerDialogGetsAddressAndVersion();
    void checkOffersTheInstallerWithoutAWindow();
    void updaterGetsTheCallersParameters();
    void stowlineHandsOverToTheUpdater();
    void missingUpdaterIsToldAndTheCheckGoesOn();
    void withoutSelfUpdateNothingIsFetchedOrStarted_data();
    void withoutSelfUpdateNothingIsFetchedOrStarted();
    void silentSiteEndsTheCheckAtItsBound();

private:
    // Gives false when the script cannot be created or made executable.
    bool writeStandInUpdater(const QString &folder) const;
    QStringList updaterRecord() const;
    // An invalid QVariant leaves its key unset, which is how the rows express "nothing stored".
    void storeSettings(const QVariant &beta, const QVariant &installed);

    SiteFixture *m_site = nullptr;
    QTemporaryDir *m_programDir = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
};

void tst_VersionCheck::initTestCase()
{
    // Comes before the first QSettings is constructed, as the default constructor used throughout
    // depends on the store being set up.
    initSettingsStore();
    // A guard for init(), which clears the settings: if the store lay outside the isolated home,
    // this fails and Qt Test runs none of the test functions.
    QVERIFY(QSettings().fileName().startsWith(isolatedHome.path()));
}

void tst_VersionCheck::init()
{
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
    // The installer dialog stays in its download while the test looks at it.
    Answer held;
    held.never = true;
    // Registered for every test, so any download of the installer reaches the site and is counted
    // but never completes.
    m_site->server().answer(installerPath, held);
    m_programDir = new QTemporaryDir;
    QVERIFY(writeStandInUpdater(m_programDir->path()));
    m_manager = new QNetworkAccessManager;
    // Removes what an earlier row stored; a leftover update_version of 3 would turn the "nothing
    // stored" rows into other cases.
    QSettings().clear();
}

void tst_VersionCheck::cleanup()
{
    // Torn down in the reverse order of init(), so the manager is gone before the site it talked
    // to.
    delete m_manager;
    delete m_programDir;
    delete m_site;
}

// Records its folder and its arguments, one a line, written under another name first.
bool tst_VersionCheck::writeStandInUpdater(const QString &folder) const
{
    QFile script(QDir(folder).filePath(QStringLiteral("Updater")));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The relative names put the record into the working directory, so it is found only if the
    // updater was started in the program folder. The rename makes record.txt appear complete, and
    // a polling test never reads half of it.
    script.write(
        "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > record.tmp\n"
        "mv record.tmp record.txt\n");
    // Closed first so that the whole script is on disk, and no longer open for writing, when it is
    // executed.
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Returns the folder followed by one entry for each argument, or an empty list while there is no
// record, which makes it fit for QTRY_VERIFY.
QStringList tst_VersionCheck::updaterRecord() const
{
    QFile record(QDir(m_programDir->path()).filePath(QStringLiteral("record.txt")));
    if (!record.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList lines = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'));
    // Every line ends with a newline, so the split leaves an empty last element: "/dir\n/APP\n"
    // gives "/dir", "/APP" and "".
    lines.removeLast();
    return lines;
}

void tst_VersionCheck::storeSettings(const QVariant &beta, const QVariant &installed)
{
    // Its destructor writes the values out on return, so a program started afterwards can read
    // them too.
    QSettings settings;
    if (beta.isValid())
        settings.setValue(QStringLiteral("beta"), beta);
    if (installed.isValid())
        settings.setValue(QStringLiteral("update_version"), installed);
}

void tst_VersionCheck::outcomeOfTheDocument_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QVariant>("beta");
    QTest::addColumn<QVariant>("installed");
    QTest::addColumn<Outcome>("outcome");

    const QVariant unset;
    // The update number "0" is not newer than an empty store, so only the install version decides
    // these rows. install("1.0") gives {"install_version":"1.0","update_version":"0"}.
    const auto install = [](const char *version) -> QByteArray {
        return QByteArray(R"({"install_version":")") + version + R"(","update_version":"0"})";
    };
    QTest::newRow("install 1.0.0.1")
        << install("1.0.0.1") << unset << unset << Outcome::InstallerShown;
    QTest::newRow("install 1.0.0.0") << install("1.0.0.0") << unset << unset << Outcome::Continue;
    QTest::newRow("install 1.0") << install("1.0") << unset << unset << Outcome::Continue;
    QTest::newRow("install 1") << install("1") << unset << unset << Outcome::Continue;
    QTest::newRow("install 0.9.9") << install("0.9.9") << unset << unset << Outcome::Continue;
    QTest::newRow("install 1.0.0.0.1")
        << install("1.0.0.0.1") << unset << unset << Outcome::InstallerShown;
    QTest::newRow("install 2.0 beside other members")
        << QByteArray(R"({"notice":"x","install_version":"2.0"})") << unset << unset
        << Outcome::InstallerShown;
    // Only text counts as a version: the bare number 2 is ignored although it would be newer. The
    // same goes for the update number 4 further down.
    QTest::newRow("install as a number")
        << QByteArray(R"({"install_version":2})") << unset << unset << Outcome::Continue;
    QTest::newRow("install missing") << QByteArray("{}") << unset << unset << Outcome::Continue;
    QTest::newRow("install not a version")
        << install("next") << unset << unset << Outcome::Continue;

    // Its install version is not newer, so the check goes on to compare the update number with the
    // stored one.
    const QByteArray update4 = R"({"install_version":"1.0.0.0","update_version":"4"})";
    QTest::newRow("update 3 vs \"4\"")
        << update4 << unset << QVariant(3) << Outcome::UpdaterLaunched;
    QTest::newRow("update 3 vs \"3\"")
        << QByteArray(R"({"update_version":"3"})") << unset << QVariant(3) << Outcome::Continue;
    QTest::newRow("update 3 vs 4 as a number")
        << QByteArray(R"({"update_version":4})") << unset << QVariant(3) << Outcome::Continue;
    // Nothing stored counts as lower than 1, and so does stored text that is not a number, as the
    // "abc" row shows.
    QTest::newRow("update nothing stored vs \"1\"")
        << QByteArray(R"({"update_version":"1"})") << unset << unset << Outcome::UpdaterLaunched;
    QTest::newRow("update stored as text \"3\" vs \"4\"")
        << update4 << unset << QVariant(QStringLiteral("3")) << Outcome::UpdaterLaunched;
    QTest::newRow("update stored not a number vs \"1\"")
        << QByteArray(R"({"update_version":"1"})") << unset << QVariant(QStringLiteral("abc"))
        << Outcome::UpdaterLaunched;
    QTest::newRow("update not a number")
        << QByteArray(R"({"update_version":"new"})") << unset << unset << Outcome::Continue;

    // With 3 stored, the two documents are mirror images: only the number holding "4" launches the
    // updater, so the outcome reveals which of the two was read.
    const QByteArray betaOnly = R"({"update_version":"3","update_beta_version":"4"})";
    const QByteArray regularOnly = R"({"update_version":"4","update_beta_version":"3"})";
    QTest::newRow("beta y selects the beta number")
        << betaOnly << QVariant(QStringLiteral("y")) << QVariant(3) << Outcome::UpdaterLaunched;
    QTest::newRow("beta Y selects the beta number")
        << betaOnly << QVariant(QStringLiteral("Y")) << QVariant(3) << Outcome::UpdaterLaunched;
    QTest::newRow("beta y ignores the regular number")
        << regularOnly << QVariant(QStringLiteral("y")) << QVariant(3) << Outcome::Continue;
    QTest::newRow("beta N selects the regular number")
        << regularOnly << QVariant(QStringLiteral("N")) << QVariant(3) << Outcome::UpdaterLaunched;
    // Only "y" in either case selects the beta number. "yes" falls back to the regular one, and 3
    // against 3 continues.
    QTest::newRow("beta yes selects the regular number")
        << betaOnly << QVariant(QStringLiteral("yes")) << QVariant(3) << Outcome::Continue;

    QTest::newRow("both newer: installer only")
        << QByteArray(R"({"install_version":"1.0.0.1","update_version":"9"})") << unset
        << QVariant(3) << Outcome::InstallerShown;
    // An answer that is not a JSON object ends like one with nothing newer. The array row holds a
    // newer version inside, which must not be picked up.
    QTest::newRow("empty answer") << QByteArray() << unset << unset << Outcome::Continue;
    QTest::newRow("not JSON") << QByteArray("<html>update_version</html>") << unset << unset
                              << Outcome::Continue;
    QTest::newRow("JSON array") << QByteArray(R"([{"install_version":"9"}])") << unset << unset
                                << Outcome::Continue;
}

void tst_VersionCheck::outcomeOfTheDocument()
{
    QFETCH(QByteArray, document);
    QFETCH(QVariant, beta);
    QFETCH(QVariant, installed);
    QFETCH(Outcome, outcome);

    m_site->server().answer(documentPath, Answer::json(document));
    // Stored before run(), which compares the document against these values.
    storeSettings(beta, installed);
    QSettings settings;
    // Also created for rows that expect no dialog: one shown by mistake is closed, its message is
    // kept, and the comparison below fails instead of the test hanging.
    InstallerDialogCloser closer(m_site->server());
    QCOMPARE(VersionCheck::run(m_manager, settings, QStringLiteral("/APP"), m_programDir->path())
                 .outcome,
        outcome);

    QCOMPARE(m_site->server().requests(documentPath).size(), 1);
    // The held installer answer still counts as a request, so this proves that the dialog started
    // its download exactly once and that no other outcome touched the installer.
    QCOMPARE(m_site->server().requests(installerPath).size(),
        outcome == Outcome::InstallerShown ? 1 : 0);
    QCOMPARE(closer.message().isEmpty(), outcome != Outcome::InstallerShown);
    if (outcome == Outcome::UpdaterLaunched) {
        // run() does not wait for the updater to finish, so its record may appear only after the
        // call has returned.
        QTRY_VERIFY(!updaterRecord().isEmpty());
        // The canonical path is used because the script's pwd gives the real folder, which differs
        // from path() when the temporary folder is reached through a symbolic link.
        QCOMPARE(
            updaterRecord(), QStringList({ QDir(m_programDir->path()).canonicalPath(), "/APP" }));
    }
}

void tst_VersionCheck::installerDialogGetsAddressAndVersion()
{
    m_site->server().answer(documentPath, Answer::json(R"({"install_version":"1.2.3"})"));
    QSettings settings;
    InstallerDialogCloser closer(m_site->server());
    QCOMPARE(VersionCheck::run(m_manager, settings, QStringLiteral("/APP"), m_programDir->path())
                 .outcome,
        Outcome::InstallerShown);

    // The whole text is compared, so the version from the document has to appear in it unchanged.
    QCOMPARE(closer.message(),
        QStringLiteral("최신 설치 버전(1.2.3)을 다운로드하고 있습니다.\n완료되면 설치가 자동으로 "
                       "시작됩니다."));
    // Both from the download host, which serves plain http.
    const QList<sitesim::Request> installer = m_site->server().requests(installerPath);
    QCOMPARE(installer.size(), 1);
    QVERIFY(!installer.first().tls);
    QVERIFY(!m_site->server().requests(documentPath).first().tls);
}

// What a program on a core application runs: the installer, which wins over
// the newer update, is named but neither fetched nor shown.
void tst_VersionCheck::checkOffersTheInstallerWithoutAWindow()
{
    // Both numbers are newer here, so the outcome also shows that the install version takes
    // precedence.
    m_site->server().answer(
        documentPath, Answer::json(R"({"install_version":"1.2.3","update_version":"9"})"));
    QSettings settings;
    // check() decides without showing the installer: where run() reports InstallerShown, it
    // returns InstallerOffered with the address and version for the caller to use.
    const VersionCheck::Finding finding
        = VersionCheck::check(m_manager, settings, QStringLiteral("/WEB"), m_programDir->path());

    QCOMPARE(finding.outcome, Outcome::InstallerOffered);
    QCOMPARE(finding.installer.address,
        QUrl(m_site->server().httpBase() + QString::fromLatin1(installerPath)));
    QCOMPARE(finding.installer.versionText, QStringLiteral("1.2.3"));
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(m_site->server().requests(installerPath).isEmpty());
}

void tst_VersionCheck::updaterGetsTheCallersParameters()
{
    m_site->server().answer(documentPath, Answer::json(R"({"update_version":"1"})"));
    QSettings settings;
    // One string that has to be split like a command line: the double quotes keep the spaces of
    // the last argument together and are dropped, while its backslashes stay. Three arguments come
    // out, recorded after the folder line.
    const QString parameters
        = QStringLiteral("/WEB paxendoupload://resume?item=7 \"C:\\My Files\\a b\"");
    QCOMPARE(VersionCheck::run(m_manager, settings, parameters, m_programDir->path()).outcome,
        Outcome::UpdaterLaunched);
    QTRY_VERIFY(!updaterRecord().isEmpty());
    QCOMPARE(updaterRecord(),
        QStringList({ QDir(m_programDir->path()).canonicalPath(), "/WEB",
            "paxendoupload://resume?item=7", "C:\\My Files\\a b" }));
}

void tst_VersionCheck::stowlineHandsOverToTheUpdater()
{
    // The program looks for the updater beside itself, so it runs from a copy.
    const QString program = QDir(m_programDir->path()).filePath(QStringLiteral("stowline"));
    // QFile::copy() carries the permissions over, so the copy can be executed. The macro is a
    // string literal, joined with "/stowline" at compile time.
    QVERIFY(QFile::copy(QStringLiteral(PAXENDO_PROGRAM_DIR "/stowline"), program));
    m_site->server().answer(documentPath, Answer::json(R"({"update_version":"5"})"));
    // 5 in the document against 4 in the store makes the update newer, with no install version to
    // win over it.
    storeSettings(QVariant(), QVariant(4));

    QProcess stowline;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the program run without a display; the rest of the environment is passed on from this
    // process.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    stowline.setProcessEnvironment(environment);
    stowline.start(program, QStringList());
    QVERIFY(stowline.waitForFinished(60000));
    // Handing over is a regular end of the program, with exit code 0, not an error. The updater
    // runs on its own, which is why its record is polled for after the exit.
    QCOMPARE(stowline.exitStatus(), QProcess::NormalExit);
    QCOMPARE(stowline.exitCode(), 0);
    QTRY_VERIFY(!updaterRecord().isEmpty());
    QCOMPARE(updaterRecord(), QStringList({ QDir(m_programDir->path()).canonicalPath(), "/APP" }));
}

// The updater is not there: the program goes on with its version and says
// why; the stored update number stays, so the next start tries again.
void tst_VersionCheck::missingUpdaterIsToldAndTheCheckGoesOn()
{
    // init() put the script there, so it is taken away again to make the launch fail.
    QVERIFY(QFile::remove(QDir(m_programDir->path()).filePath(QStringLiteral("Updater"))));
    m_site->server().answer(documentPath, Answer::json(R"({"update_version":"5"})"));
    storeSettings(QVariant(), QVariant(4));
    QSettings settings;

    const VersionCheck::Finding finding
        = VersionCheck::run(m_manager, settings, QStringLiteral("/APP"), m_programDir->path());

    QCOMPARE(finding.outcome, Outcome::Continue);
    QVERIFY2(finding.notice.startsWith(
                 QStringLiteral("업데이트 프로그램을 시작할 수 없어 지금 버전으로 계속합니다.")),
        qPrintable(finding.notice));
    // The notice has to name the program folder, so the user can see where the updater was
    // expected.
    QVERIFY(finding.notice.contains(m_programDir->path()));
    // Read through a new QSettings. The number has to stay 4, because with 5 stored the update
    // would no longer look newer at the next start.
    QCOMPARE(QSettings().value(QStringLiteral("update_version")).toInt(), 4);
}

void tst_VersionCheck::withoutSelfUpdateNothingIsFetchedOrStarted_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("notice");
    // Both numbers are newer, and the notice speaks of the install version only: the precedence is
    // the same as with self-update on.
    QTest::newRow("installer")
        << QByteArray(R"({"install_version":"1.0.0.1","update_version":"9"})")
        << QStringLiteral("새 버전(1.0.0.1)이 나왔습니다. 패키지 관리자로 업데이트해 주세요.");
    QTest::newRow("update")
        << QByteArray(R"({"update_version":"9"})")
        << QStringLiteral("새 업데이트(9)가 나왔습니다. 패키지 관리자로 업데이트해 주세요.");
    // "0" against an empty store is not newer, so the notice has to be empty.
    QTest::newRow("nothing newer") << QByteArray(R"({"update_version":"0"})") << QString();
}

// As the Debian package ships it: a newer version is a notice, nothing more.
void tst_VersionCheck::withoutSelfUpdateNothingIsFetchedOrStarted()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, notice);
    // Written before run(), so that the check works under the changed setting.
    QVERIFY(m_site->rewriteConf("[update]\nself_update=false\n"));
    m_site->server().answer(documentPath, Answer::json(document));
    QSettings settings;
    InstallerDialogCloser closer(m_site->server());

    const VersionCheck::Finding finding
        = VersionCheck::run(m_manager, settings, QStringLiteral("/APP"), m_programDir->path());

    QCOMPARE(finding.outcome, Outcome::Continue);
    QCOMPARE(finding.notice, notice);
    QVERIFY(m_site->server().requests(installerPath).isEmpty());
    // An empty message means that the closer never saw an installer dialog.
    QCOMPARE(closer.message(), QString());
    // The stand-in would have written its record by the time a second check ran.
    QVERIFY(VersionCheck::check(m_manager, settings, QStringLiteral("/APP"), m_programDir->path())
                .outcome
        == Outcome::Continue);
    // A record that must not appear cannot be polled for, so this looks once, after the second
    // check has given a wrongly started script time to write.
    QVERIFY(updaterRecord().isEmpty());
}

// A site that takes the request and never answers: the check ends as when
// the site cannot be reached, with nothing to tell.
void tst_VersionCheck::silentSiteEndsTheCheckAtItsBound()
{
    // The site accepts the request and holds it open, so only the check's own deadline can end the
    // wait.
    Answer never;
    never.never = true;
    m_site->server().answer(documentPath, never);
    QSettings settings;
    QElapsedTimer waited;
    waited.start();

    // Uses check(), which has to return by itself here: no closer or other helper interrupts it.
    const VersionCheck::Finding finding
        = VersionCheck::check(m_manager, settings, QStringLiteral("/APP"), m_programDir->path());

    qInfo("the check gave up after %lld ms", waited.elapsed());
    QCOMPARE(finding.outcome, Outcome::Continue);
    // Unlike a missing updater, a silent site is not reported to the user.
    QCOMPARE(finding.notice, QString());
    // It did wait: the answer was held, not refused (a coarse timer may end 5 % early).
    QVERIFY(waited.elapsed() >= VersionCheck::documentDeadlineMs * 9 / 10);
}

QTEST_MAIN(tst_VersionCheck)
#include "tst_versioncheck.moc"
