/*
 * Reads and writes the settings through their typed keys and compares the results with fixed
 * names, defaults and conversions. The whole run works in a temporary home folder: initTestCase()
 * points the environment there before it sets up the store, and init() then empties the store and
 * drops the site configuration before a test starts. Some tests write through the keys, others put
 * raw values into QSettings and read them through the keys. The password tests also depend on the
 * cipher key that SiteConfig currently holds.
 */
#include "data/settingskeys.h"
#include "data/siteconfig.h"
#include "data/textcipher.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_SettingsKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, but not before
    // the _data functions.
    void init();

    void storeOfBothPrograms();
    void storedNamesAndDefaults_data();
    void storedNamesAndDefaults();
    void sameKeyWithTwoDefaults();
    void folderDefaultsFollowTheUser();
    void storedTextsConvertToTheKeyType();
    void betaChannel_data();
    void betaChannel();
    void rememberedPasswordIsStoredEncrypted();
    void passwordOfAnotherKeyReadsEmpty();

private:
    // Holds the configuration, data and site.conf paths of the run; the folder is deleted along
    // with the test object.
    QTemporaryDir m_home;
};

void tst_SettingsKeys::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The variables have to be in place before initSettingsStore() and the first QSettings, since
    // the store's location is worked out from them.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    qputenv("PAXENDO_SITE_CONF", QFile::encodeName(m_home.filePath(QStringLiteral("site.conf"))));
    QStandardPaths::setTestModeEnabled(true);
    initSettingsStore();
}

void tst_SettingsKeys::init()
{
    QSettings().clear();
    // Without the file, reload() goes back to the built-in values, so a cipher key written by one
    // test does not reach the next. The reload has to follow the removal.
    QFile::remove(SiteConfig::filePath());
    SiteConfig::reload();
}

void tst_SettingsKeys::storeOfBothPrograms()
{
    const QString file = QSettings().fileName();
    QVERIFY2(file.startsWith(m_home.path()), qPrintable(file));
    QVERIFY2(file.endsWith(QLatin1String("/Paxendo/zezar_ivoduv.conf")), qPrintable(file));
}

namespace {

// Reads the key while the row is being built, so the "absent" column holds what the store gave at
// that moment and the test body only compares. The type T of the key decides the type inside the
// QVariant, which is compared with the expected default.
template <typename T>
void addKeyRow(const char *row, const SettingKey<T> &key, const char *name, const QVariant &absent)
{
    QTest::newRow(row) << QString::fromLatin1(key.name) << QString::fromLatin1(name)
                       << QVariant::fromValue(key.read()) << absent;
}

} // namespace

// The stored files of earlier versions rely on these names and on what an
// absent key reads as: they are an outside interface, pinned here one by one.
void tst_SettingsKeys::storedNamesAndDefaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QVariant>("absent");
    QTest::addColumn<QVariant>("expectedAbsent");
    namespace K = SettingsKeys;
    // init() has not run yet when the rows are collected, so the store is emptied here as well.
    QSettings().clear(); // what every key reads as when absent
    const QString downloads
        = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
    addKeyRow("siteSelect", K::siteSelect, "site_select", 0);
    addKeyRow("userId", K::userId, "user_id", QString());
    addKeyRow("userPw", K::userPw, "user_pw", QString());
    addKeyRow("autoLogin", K::autoLogin, "auto_login", false);
    addKeyRow("userIdMemorys", K::userIdMemorys, "user_id_memorys", false);
    addKeyRow("beta", K::beta, "beta", QStringLiteral("N"));
    addKeyRow("updateVersion", K::updateVersion, "update_version", 0);
    addKeyRow("defaultDirectory", K::defaultDirectory, "default_directory", downloads);
    addKeyRow("mainCate", K::mainCate, "main_cate", QString());
    // Shares the stored name "main_cate" with the row above; only the default differs. The sub
    // category pair below works the same way.
    addKeyRow("mainCateOfNewEntry", K::mainCateOfNewEntry, "main_cate", QStringLiteral("영화"));
    addKeyRow("subCate", K::subCate, "sub_cate", QString());
    addKeyRow("subCateOfNewEntry", K::subCateOfNewEntry, "sub_cate", QStringLiteral("최신/미개봉"));
    addKeyRow("titleColor", K::titleColor, "title_color", 0);
    addKeyRow("titleBold", K::titleBold, "title_bold", false);
    addKeyRow("isAdult", K::isAdult, "is_adult", false);
    addKeyRow("titleHeader", K::titleHeader, "title_header", QString());
    addKeyRow("titleFooter", K::titleFooter, "title_footer", QString());
    addKeyRow("snapCheck", K::snapCheck, "snap_check", false);
    addKeyRow("snapPreCount", K::snapPreCount, "snap_pre_count", 3);
    addKeyRow("contentHeaderCheck", K::contentHeaderCheck, "content_header_check", false);
    addKeyRow("contentFooterCheck", K::contentFooterCheck, "content_footer_check", false);
    addKeyRow("contentHeader", K::contentHeader, "content_header", QString());
    addKeyRow("contentFooter", K::contentFooter, "content_footer", QString());
    addKeyRow("snapCount", K::snapCount, "snap_count", 3);
    addKeyRow("imagePath", K::imagePath, "image_path", downloads);
    addKeyRow("snapNumber", K::snapNumber, "snap_number", 0);
}

void tst_SettingsKeys::storedNamesAndDefaults()
{
    QFETCH(QString, name);
    QFETCH(QString, expectedName);
    QFETCH(QVariant, absent);
    QFETCH(QVariant, expectedAbsent);
    QCOMPARE(name, expectedName);
    QCOMPARE(absent, expectedAbsent);
}

void tst_SettingsKeys::sameKeyWithTwoDefaults()
{
    QCOMPARE(SettingsKeys::mainCate.read(), QString());
    QCOMPARE(SettingsKeys::mainCateOfNewEntry.read(), QStringLiteral("영화"));
    QCOMPARE(SettingsKeys::subCate.read(), QString());
    QCOMPARE(SettingsKeys::subCateOfNewEntry.read(), QStringLiteral("최신/미개봉"));

    // Once written by the setup view, both readers see the stored value.
    SettingsKeys::mainCate.write(QStringLiteral("드라마"));
    // The default of the second key no longer counts, because the stored name now has a value.
    QCOMPARE(SettingsKeys::mainCateOfNewEntry.read(), QStringLiteral("드라마"));
    // An empty text is still a stored value, so the reader must return it and not fall back to its
    // default.
    SettingsKeys::subCate.write(QString());
    QCOMPARE(SettingsKeys::subCateOfNewEntry.read(), QString());
}

void tst_SettingsKeys::folderDefaultsFollowTheUser()
{
    const QString downloads
        = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
    // Shows that the download folder was looked up inside the temporary home and not in that of
    // the user running the test.
    QVERIFY(downloads.startsWith(m_home.path()));
    QCOMPARE(SettingsKeys::defaultDirectory.read(), downloads);
    QCOMPARE(SettingsKeys::imagePath.read(), downloads);

    SettingsKeys::imagePath.write(QStringLiteral("/srv/pictures"));
    QCOMPARE(SettingsKeys::imagePath.read(), QStringLiteral("/srv/pictures"));
    // Both keys have the same default but separate stored names, so writing one leaves the other
    // at the default.
    QCOMPARE(SettingsKeys::defaultDirectory.read(), downloads);
}

// The updater and older builds write plain texts; the store hands them back as
// texts, whatever type the key has.
void tst_SettingsKeys::storedTextsConvertToTheKeyType()
{
    QSettings store;
    store.setValue(QStringLiteral("update_version"), QStringLiteral("12"));
    // Not a number: the key exists, so the result is the failed conversion's 0 and not the default
    // of 3 that an absent key gives.
    store.setValue(QStringLiteral("snap_pre_count"), QStringLiteral("five"));
    store.setValue(QStringLiteral("auto_login"), QStringLiteral("true"));
    store.setValue(QStringLiteral("is_adult"), QStringLiteral("false"));
    store.sync();
    QCOMPARE(SettingsKeys::updateVersion.read(), 12);
    QCOMPARE(SettingsKeys::snapPreCount.read(), 0);
    QCOMPARE(SettingsKeys::autoLogin.read(), true);
    QCOMPARE(SettingsKeys::isAdult.read(), false);
}

void tst_SettingsKeys::betaChannel_data()
{
    // An invalid QVariant stands for a key that is not written at all, which differs from the
    // "empty" row, where an empty text is stored.
    QTest::addColumn<QVariant>("stored"); // invalid: absent
    QTest::addColumn<bool>("beta");
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("Y") << QVariant(QStringLiteral("Y")) << true;
    QTest::newRow("y") << QVariant(QStringLiteral("y")) << true;
    QTest::newRow("N") << QVariant(QStringLiteral("N")) << false;
    QTest::newRow("empty") << QVariant(QString()) << false;
    // Only the single letter Y, in either case, turns the channel on; longer words and surrounding
    // spaces do not.
    QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << false;
    QTest::newRow("Y with a space") << QVariant(QStringLiteral(" Y")) << false;
}

void tst_SettingsKeys::betaChannel()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, beta);
    // The store is already empty here, so leaving out the write is what makes the "absent" row.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("beta"), stored);
    QCOMPARE(isBetaChannel(), beta);
}

void tst_SettingsKeys::rememberedPasswordIsStoredEncrypted()
{
    QCOMPARE(rememberedPassword(), QString());
    storeRememberedPassword(QStringLiteral("비번 s3cret"));

    const QString stored = SettingsKeys::userPw.read();
    QVERIFY(!stored.contains(QLatin1String("s3cret")));
    // Decrypts the raw stored value with the configured key, which ties the stored format to
    // TextCipher and not just to the pair of functions that write and read it.
    QCOMPARE(TextCipher(SiteConfig::current().cipherKey()).decryptText(stored),
        QStringLiteral("비번 s3cret"));
    QCOMPARE(rememberedPassword(), QStringLiteral("비번 s3cret"));
}

// A password stored under one configured key is not readable under another:
// the login form then shows an empty field.
void tst_SettingsKeys::passwordOfAnotherKeyReadsEmpty()
{
    // Stored while no site.conf exists, that is, under the built-in key.
    storeRememberedPassword(QStringLiteral("pw"));
    QFile conf(SiteConfig::filePath());
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[security]\ncipher_key=0x0123456789abcdef\n");
    // Closing flushes the text to disk, so that the reload below reads the complete file.
    conf.close();
    SiteConfig::reload();
    // Makes sure the new key is in force; otherwise the empty result below could not be put down
    // to the change of key.
    QCOMPARE(SiteConfig::current().cipherKey(), Q_UINT64_C(0x0123456789abcdef));

    QCOMPARE(rememberedPassword(), QString());
    // Storing again under the new key makes the password readable, so the old value does no
    // lasting harm.
    storeRememberedPassword(QStringLiteral("pw"));
    QCOMPARE(rememberedPassword(), QStringLiteral("pw"));
}

QTEST_GUILESS_MAIN(tst_SettingsKeys)
#include "tst_settingskeys.moc"
