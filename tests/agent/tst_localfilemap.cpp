/*
 * Exercises the path from an upload entry's text to a local file: parsing the text, locating the
 * file its path names, and comparing that file with the registered size and fingerprint.
 * initTestCase lays out one temporary folder that the locating and checking tests share, so a file
 * added there can change the outcome of their rows. A _data slot fills the table for the slot it
 * is named after, which Qt Test runs once per row.
 */
#include "agent/localfilemap.h"
#include "agent/uploadentry.h"
#include "site/filefingerprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The tables carry outcomes through QVariant, so addColumn and QFETCH need the type declared as a
// metatype.
Q_DECLARE_METATYPE(LocalFileMap::Outcome)

namespace {

QString backslashed(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

// Which local file an upload entry names, and whether it is still the file
// that was registered.
class tst_LocalFileMap : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void entriesAreParsed_data();
    void entriesAreParsed();
    void entriesAreLocated_data();
    void entriesAreLocated();
    void filesAreChecked_data();
    void filesAreChecked();

private:
    QString write(const QString &relativePath, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

void tst_LocalFileMap::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(!write(QStringLiteral("plain/movie.mp4"), "abc").isEmpty());
    // On a Unix file system a backslash is an ordinary character in a name: this is one file in
    // "two", while the next is b.mp4 in "two/a". Written with backslashes, both read two\a\b.mp4.
    QVERIFY(!write(QStringLiteral("two/a\\b.mp4"), "1").isEmpty());
    QVERIFY(!write(QStringLiteral("two/a/b.mp4"), "2").isEmpty());
    // The same kind of name, but with no one/c/d.mp4 beside it, so only one file fits the entry.
    QVERIFY(!write(QStringLiteral("one/c\\d.mp4"), "3").isEmpty());
    // A folder named like a video: a path that merely exists must not count as found.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("folder.mp4"))));
}

// Returns the full path, or an empty string when the open or the write fails. A failed mkpath is
// not checked by itself, as the open then fails too.
QString tst_LocalFileMap::write(const QString &relativePath, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

void tst_LocalFileMap::entriesAreParsed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");

    QTest::newRow("site's form") << QStringLiteral("C:\\x||2048||C:\\x\\movie.mp4||abc") << true
                                 << QStringLiteral("movie.mp4") << qint64(2048);
    QTest::newRow("no fingerprint")
        << QStringLiteral("\\h||0||\\h\\e.avi||") << true << QStringLiteral("e.avi") << qint64(0);
    // The name and size of an invalid row are placeholders; the test compares them only after a
    // successful parse.
    QTest::newRow("three fields") << QStringLiteral("a||1||b") << false << QString() << qint64(-1);
    QTest::newRow("size not a number")
        << QStringLiteral("a||x||b||c") << false << QString() << qint64(-1);
    QTest::newRow("negative size")
        << QStringLiteral("a||-1||b||c") << false << QString() << qint64(-1);
    // Splits into "a", "1", "" and "c": the field count is right, so the empty path alone causes
    // the refusal.
    QTest::newRow("no path") << QStringLiteral("a||1||||c") << false << QString() << qint64(-1);
}

void tst_LocalFileMap::entriesAreParsed()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QFETCH(qint64, size);

    UploadEntry entry;
    QCOMPARE(UploadEntry::parse(text, entry), valid);
    if (valid) {
        QCOMPARE(entry.fileName(), name);
        QCOMPARE(entry.size, size);
    }
}

void tst_LocalFileMap::entriesAreLocated_data()
{
    QTest::addColumn<QString>("path"); // as the entry writes it; %1 is the test folder
    QTest::addColumn<LocalFileMap::Outcome>("outcome");
    QTest::addColumn<QString>("found"); // relative to the test folder

    using O = LocalFileMap::Outcome;
    QTest::newRow("plain file") << QStringLiteral("%1\\plain\\movie.mp4") << O::Found
                                << QStringLiteral("plain/movie.mp4");
    QTest::newRow("name with a backslash, alone")
        << QStringLiteral("%1\\one\\c\\d.mp4") << O::Found << QStringLiteral("one/c\\d.mp4");
    QTest::newRow("two files read the same")
        << QStringLiteral("%1\\two\\a\\b.mp4") << O::Ambiguous << QString();
    QTest::newRow("gone") << QStringLiteral("%1\\plain\\gone.mp4") << O::Vanished << QString();
    QTest::newRow("a folder, not a file")
        << QStringLiteral("%1\\folder.mp4") << O::Vanished << QString();
    QTest::newRow("another system's path")
        << QStringLiteral("C:\\x\\movie.mp4") << O::Foreign << QString();
    // The file exists, but one forward slash is enough to make the path foreign.
    QTest::newRow("forward slash")
        << QStringLiteral("%1/plain/movie.mp4") << O::Foreign << QString();
    // Following ".." would reach the existing plain/movie.mp4, so Vanished shows that the step is
    // not resolved.
    QTest::newRow("climbs out") << QStringLiteral("%1\\plain\\..\\plain\\movie.mp4") << O::Vanished
                                << QString();
}

void tst_LocalFileMap::entriesAreLocated()
{
    QFETCH(QString, path);
    QFETCH(LocalFileMap::Outcome, outcome);
    QFETCH(QString, found);

    UploadEntry entry;
    // Only rows with %1 go through arg(), which warns when there is no marker to replace. The
    // folder's own slashes are turned as well, since a single one left would make the entry
    // foreign.
    entry.path = path.contains(QLatin1String("%1")) ? path.arg(backslashed(m_dir.path())) : path;
    QString local;
    QString reason;
    QCOMPARE(LocalFileMap::locate(entry, local, reason), outcome);
    // A local path is handed out only with Found; the other outcomes leave it empty and give a
    // reason instead.
    QCOMPARE(local, found.isEmpty() ? QString() : m_dir.filePath(found));
    QCOMPARE(reason.isEmpty(), outcome == LocalFileMap::Outcome::Found);
}

void tst_LocalFileMap::filesAreChecked_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("fingerprint"); // "" : the file's own
    QTest::addColumn<LocalFileMap::Outcome>("outcome");

    QTest::newRow("same") << qint64(3) << QString() << LocalFileMap::Outcome::Found;
    QTest::newRow("other size") << qint64(4) << QString() << LocalFileMap::Outcome::Changed;
    // The size matches the three bytes of "abc", so the fingerprint alone decides this row.
    QTest::newRow("other fingerprint")
        << qint64(3) << QStringLiteral("0123456789abcdef0123456789abcdef")
        << LocalFileMap::Outcome::Changed;
}

void tst_LocalFileMap::filesAreChecked()
{
    QFETCH(qint64, size);
    QFETCH(QString, fingerprint);
    QFETCH(LocalFileMap::Outcome, outcome);

    const QString path = m_dir.filePath(QStringLiteral("plain/movie.mp4"));
    UploadEntry entry;
    entry.size = size;
    entry.fingerprint = fingerprint.isEmpty() ? fileFingerprint(path) : fingerprint;
    QString reason;
    QCOMPARE(LocalFileMap::check(entry, path, reason), outcome);
    // A missing file is Vanished in every row, whatever size and fingerprint the entry holds.
    QCOMPARE(LocalFileMap::check(entry, m_dir.filePath(QStringLiteral("nothing")), reason),
        LocalFileMap::Outcome::Vanished);
}

QTEST_GUILESS_MAIN(tst_LocalFileMap)
#include "tst_localfilemap.moc"
