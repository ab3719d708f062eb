#include "resources/paxendoresources.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QStringList styleSheets = {
    QStringLiteral("mainwindow"),
    QStringLiteral("sitelogindialog"),
    QStringLiteral("sidemene"),
    QStringLiteral("defaultsetupview"),
    QStringLiteral("titlecolorpicker"),
    QStringLiteral("uploadview"),
    QStringLiteral("alert"),
    QStringLiteral("postersearchdialog"),
    QStringLiteral("imageuploaddialog"),
};

const QStringList fontPaths = {
    QStringLiteral(":/fonts/fonts/NotoSansCJKkr-Medium-web.ttf"),
    QStringLiteral(":/fonts/fonts/NotoSansCJKkr-Regular-web.ttf"),
    QStringLiteral(":/fonts/fonts/NotoSansCJKkr-Bold-web.ttf"),
};

// Source files larger than this are not program text.
constexpr qint64 maxSourceSize = 4 * 1024 * 1024;

QByteArray readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString atTwice(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

bool isKorean(char16_t c)
{
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF)
        || (c >= 0x3131 && c <= 0x318E) || (c >= 0x3000 && c <= 0x303F) || c == 0x00B7;
}

// Every Korean character in the program's texts: the sources, forms and sheets of the tree.
QSet<char16_t> koreanCharactersOfTheProgram()
{
    QSet<char16_t> found;
    const QStringList folders = { "app", "base", "data", "frame", "site", "update", "editor",
        "compose", "shell", "handler", "resources/qss" };
    for (const QString &folder : folders) {
        QDirIterator it(QStringLiteral(PAXENDO_SOURCE_DIR "/") + folder,
            { "*.cpp", "*.h", "*.ui", "*.qss" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.size() > maxSourceSize || !file.open(QIODevice::ReadOnly))
                continue;
            for (const QChar c : QString::fromUtf8(file.readAll()))
                if (isKorean(c.unicode()))
                    found.insert(c.unicode());
        }
    }
    return found;
}

} // namespace

// The compiled resource tree: the style sheets, every picture they and the
// windows name (with its double-density twin), and the three web fonts.
class tst_Resources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void styleSheetPicturesExist_data();
    void styleSheetPicturesExist();
    void namedPicturesHaveTheirSizes_data();
    void namedPicturesHaveTheirSizes();
    void buttonStatesDiffer_data();
    void buttonStatesDiffer();
    void vectorAndAnimatedPicturesLoad();

    void fontsDeclareTheSubsetFamily_data();
    void fontsDeclareTheSubsetFamily();
    void weightsPickTheirFace_data();
    void weightsPickTheirFace();

    void applicationIconsHaveTheirSizes();
};

void tst_Resources::initTestCase()
{
    initPaxendoResources();
    for (const QString &path : fontPaths)
        QVERIFY2(QFontDatabase::addApplicationFont(path) >= 0, qPrintable(path));
}

void tst_Resources::styleSheetPicturesExist_data()
{
    QTest::addColumn<QString>("sheet");
    for (const QString &name : styleSheets)
        QTest::newRow(qPrintable(name)) << QStringLiteral(":/qss/stylesheet/%1.qss").arg(name);
}

void tst_Resources::styleSheetPicturesExist()
{
    QFETCH(QString, sheet);
    const QString text = QString::fromUtf8(readResource(sheet));
    QVERIFY2(!text.trimmed().isEmpty(), qPrintable(sheet));
    QCOMPARE(text.count(QLatin1Char('{')), text.count(QLatin1Char('}')));

    static const QRegularExpression url(QStringLiteral(R"(url\(\s*([^)\s]+)\s*\))"));
    auto it = url.globalMatch(text);
    while (it.hasNext()) {
        const QString path = it.next().captured(1);
        QVERIFY2(path.startsWith(QLatin1String(":/")), qPrintable(path));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY2(QFile::exists(atTwice(path)), qPrintable(atTwice(path)));
    }
}

void tst_Resources::namedPicturesHaveTheirSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    const struct {
        const char *name;
        int width, height;
    } pictures[] = {
        { "btn_top_logout", 60, 23 },
        { "btn_login", 340, 56 },
        { "btn_list_partner", 64, 30 },
        { "btn_list_copyr", 74, 30 },
        { "btn_list_uploadFile", 104, 30 },
        { "btn_list_uploadFolder", 104, 30 },
        { "btn_list_selectAll", 64, 30 },
        { "btn_list_selectDel", 64, 30 },
        { "btn_list_registration", 104, 30 },
        { "btn_setting_save", 104, 32 },
        { "btn_setting_reset", 104, 32 },
        { "btn_searchPoster", 80, 28 },
        { "btn_imgExtract", 68, 28 },
        { "btn_list_save", 116, 30 },
        { "btn_searchPoster2", 64, 28 },
        { "btn_dialog_registration", 104, 32 },
        { "btn_dialog_close", 104, 32 },
        { "btn_img_above", 64, 30 },
        { "btn_img_under", 74, 30 },
        { "btn_img_add", 95, 30 },
        { "btn_img_del", 95, 30 },
        { "btn_minus", 28, 28 },
        { "btn_plus", 28, 28 },
        { "checkbox", 14, 14 },
        { "checkbox_on", 14, 14 },
        { "btn_delete", 14, 14 },
        { "btn_list_chevronDown", 14, 14 },
        { "btn_item_colorNone", 16, 16 },
        { "icon_adult", 19, 19 },
        { "icon_user", 24, 24 },
        { "btn_selectbox", 28, 28 },
        { "logo", 176, 44 },
        { "login_logo", 300, 84 },
    };
    for (const auto &picture : pictures) {
        const QString path = QStringLiteral(":/images/%1.png").arg(QLatin1String(picture.name));
        QTest::newRow(picture.name) << path << QSize(picture.width, picture.height);
    }
}

void tst_Resources::namedPicturesHaveTheirSizes()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QCOMPARE(QImage(path).size(), size);
    QCOMPARE(QImage(atTwice(path)).size(), size * 2);
}

void tst_Resources::buttonStatesDiffer_data()
{
    QTest::addColumn<QString>("name");
    QDirIterator it(QStringLiteral(":/images/disabled"), { "*.png" });
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (!name.contains(QLatin1String("@2x")))
            QTest::newRow(qPrintable(name)) << name;
    }
}

void tst_Resources::buttonStatesDiffer()
{
    QFETCH(QString, name);
    QList<QImage> states;
    for (const char *folder : { "", "hover/", "pressed/", "disabled/" }) {
        const QImage image(QStringLiteral(":/images/") + QLatin1String(folder) + name);
        QVERIFY2(!image.isNull(), qPrintable(QLatin1String(folder) + name));
        for (const QImage &other : qAsConst(states)) {
            QCOMPARE(image.size(), other.size());
            QVERIFY2(image != other, qPrintable(QLatin1String(folder) + name));
        }
        states.append(image);
    }
}

void tst_Resources::vectorAndAnimatedPicturesLoad()
{
    for (const char *name :
        { "minimize_black", "maximize_black", "restore_black", "close_black", "close_white" }) {
        const QString path = QStringLiteral(":/images/button_%1.svg").arg(QLatin1String(name));
        QImageReader reader(path);
        QCOMPARE(reader.size(), QSize(45, 30));
        QVERIFY2(!reader.read().isNull(), qPrintable(path));
    }
    for (const QString &path : { QStringLiteral(":/images/ajax-loader.gif"),
             QStringLiteral(":/images/ajax-loader@2x.gif") }) {
        QMovie movie(path);
        QVERIFY2(movie.isValid(), qPrintable(path));
        QVERIFY(movie.frameCount() > 1);
    }
    const QList<QSize> iconSizes = QIcon(QStringLiteral(":/icon/project.ico")).availableSizes();
    for (const int side : { 16, 32, 48, 256 })
        QVERIFY2(iconSizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
}

void tst_Resources::fontsDeclareTheSubsetFamily_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("style");
    for (const QString &path : fontPaths) {
        const QString style = path.section(QLatin1Char('-'), 1, 1);
        QTest::newRow(qPrintable(style)) << path << style;
    }
}

void tst_Resources::fontsDeclareTheSubsetFamily()
{
    QFETCH(QString, path);
    QFETCH(QString, style);
    const QByteArray data = readResource(path);
    const QRawFont font(data, 16);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), QStringLiteral("WebSubsetFont"));
    QCOMPARE(font.styleName(), style);

    QString missing;
    for (char16_t c = 0xAC00; c <= 0xD7A3; ++c)
        if (!font.supportsCharacter(QChar(c)))
            missing += QChar(c);
    for (const char16_t c : koreanCharactersOfTheProgram())
        if (!font.supportsCharacter(QChar(c)))
            missing += QChar(c);
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (!font.supportsCharacter(QChar(c)))
            missing += QChar(c);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void tst_Resources::weightsPickTheirFace_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("weightClass");
    QTest::newRow("normal") << int(QFont::Normal) << 400;
    QTest::newRow("medium") << int(QFont::Medium) << 500;
    QTest::newRow("bold") << int(QFont::Bold) << 700;
}

// The three faces share one family: each weight of text must get the face of
// that weight, as its own OS/2 weight class shows, not one face for all.
void tst_Resources::weightsPickTheirFace()
{
    QFETCH(int, weight);
    QFETCH(int, weightClass);
    QFont font(QStringLiteral("WebSubsetFont"));
    font.setPixelSize(14);
    font.setWeight(weight);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("WebSubsetFont"));
    const QByteArray os2 = QRawFont::fromFont(font).fontTable("OS/2");
    QVERIFY(os2.size() > 6);
    QCOMPARE(quint8(os2.at(4)) * 256 + quint8(os2.at(5)), weightClass);
}

void tst_Resources::applicationIconsHaveTheirSizes()
{
    const QString root = QStringLiteral(PAXENDO_SOURCE_DIR "/resources/icons/hicolor/");
    for (const int side : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const QString path = root + QStringLiteral("%1x%1/apps/stowline.png").arg(side);
        QCOMPARE(QImage(path).size(), QSize(side, side));
    }
    QImageReader svg(root + QStringLiteral("scalable/apps/stowline.svg"));
    QCOMPARE(svg.size(), QSize(256, 256));
    QVERIFY(!svg.read().isNull());
}

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
