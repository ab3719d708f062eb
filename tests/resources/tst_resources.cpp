/*
 * Checks the compiled resources in two ways: by reading the files and comparing them with each
 * other, and by letting Qt use them as the program would. initTestCase registers the resources and
 * fonts, installs a message handler and sets the joined style sheets on the application, and the
 * later cases rely on that state. Cases with a _data partner get their rows from a fixed table,
 * the resource tree or the program's source folders, so a new picture or source line is often
 * covered without a change here. The source and icon folders are read from the source tree, which
 * must be present when the test runs.
 */
#include "resources/paxendoresources.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cmath>

namespace {

// initTestCase joins the sheets in this order. Where two rules are equally specific the later one
// wins, so the order can change how a widget looks.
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

// The part between the hyphens, such as Medium, is also the style name fontsDeclareTheSubsetFamily
// expects inside the font.
const QStringList fontPaths = {
    QStringLiteral(":/fonts/fonts/NotoSansCJKkr-Medium-web.ttf"),
    QStringLiteral(":/fonts/fonts/NotoSansCJKkr-Regular-web.ttf"),
    QStringLiteral(":/fonts/fonts/NotoSansCJKkr-Bold-web.ttf"),
};

// Source files larger than this are not program text.
constexpr qint64 maxSourceSize = 4 * 1024 * 1024;

// Set when the handler is installed; collectStyleWarnings calls it for each message, so the test
// log still gets them.
QtMessageHandler previousHandler = nullptr;
QStringList styleWarnings;

void collectStyleWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The word is matched in either case, since Qt's messages about sheets write stylesheet or
    // StyleSheet. Other warnings are passed on without being recorded.
    if (type == QtWarningMsg && text.contains(QLatin1String("style"), Qt::CaseInsensitive))
        styleWarnings.append(text);
    previousHandler(type, context, text);
}

// Largest channel difference of two pictures of one size, compared premultiplied
// (the form a widget grab has), so transparent pixels count as equal.
int largestDifference(const QImage &a, const QImage &b)
{
    // The loops run over the size of the first picture and read the same rows of the second, so
    // callers must compare the sizes beforehand. A fully transparent red pixel and a fully
    // transparent black one both become 0 here and count as equal.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        // The shifts pick blue, green, red and alpha in turn. Values of 200 and 197 give 3; the
        // conversion to int comes before the subtraction because unsigned values would wrap below
        // zero.
        for (int x = 0; x < first.width(); ++x)
            for (const int shift : { 0, 8, 16, 24 })
                largest = qMax(
                    largest, qAbs(int((p[x] >> shift) & 0xFF) - int((q[x] >> shift) & 0xFF)));
    }
    return largest;
}

QByteArray readResource(const QString &path)
{
    // A missing file gives an empty array, the same as an empty file; callers check for emptiness
    // or for a valid font.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString atTwice(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

// A bitmap picture of the resources named in code: its name and its suffix.
const QRegularExpression &namedPicture()
{
    // The quotes are part of the pattern, so only a complete string literal matches.
    // ":/images/disabled/btn_login.png" gives disabled/btn_login and png, the two parts from which
    // the name of the twin is put together. Vector pictures do not match; they need no twin.
    static const QRegularExpression named(QStringLiteral("\":/images/([^\"]+)\\.(png|gif)\""));
    return named;
}

bool isKorean(char16_t c)
{
    // In order: the composed syllables, the two blocks of single letters, the CJK punctuation and
    // the middle dot. The bounds are inclusive.
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF)
        || (c >= 0x3131 && c <= 0x318E) || (c >= 0x3000 && c <= 0x303F) || c == 0x00B7;
}

// Every Korean character in the program's texts: the sources, forms and sheets of the tree.
QSet<char16_t> koreanCharactersOfTheProgram()
{
    QSet<char16_t> found;
    const QStringList folders = { "app", "base", "data", "frame", "site", "update", "editor",
        "compose", "shell", "handler", "resources/qss" };
    // The files are read whole, so Korean text in comments counts too and the result may hold more
    // than the program shows.
    for (const QString &folder : folders) {
        QDirIterator it(QStringLiteral(PAXENDO_SOURCE_DIR "/") + folder,
            { "*.cpp", "*.h", "*.ui", "*.qss" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.size() > maxSourceSize || !file.open(QIODevice::ReadOnly))
                continue;
            // The ranges of isKorean lie within the first 65536 code points, so one UTF-16 unit is
            // one character here and no pairs have to be joined.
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

    void applicationStyleSheetParses();
    void pictureButtonsShowOnlyTheirPicture_data();
    void pictureButtonsShowOnlyTheirPicture();
    void styleSheetPicturesExist_data();
    void styleSheetPicturesExist();
    void namedPicturesHaveTheirSizes_data();
    void namedPicturesHaveTheirSizes();
    void roundPicturesAreClearOutsideTheirDisc_data();
    void roundPicturesAreClearOutsideTheirDisc();
    void buttonStatesDiffer_data();
    void buttonStatesDiffer();
    void vectorAndAnimatedPicturesLoad();
    void everyPictureHasItsTwin_data();
    void everyPictureHasItsTwin();
    void programLoadsPicturesThroughTheirTwin_data();
    void programLoadsPicturesThroughTheirTwin();

    void fontsDeclareTheSubsetFamily_data();
    void fontsDeclareTheSubsetFamily();
    void weightsPickTheirFace_data();
    void weightsPickTheirFace();

    void applicationIconsHaveTheirSizes();
};

void tst_Resources::initTestCase()
{
    // Has to come first: the fonts and sheets below are read from the paths it registers.
    initPaxendoResources();
    // A font that cannot be loaded gives -1.
    for (const QString &path : fontPaths)
        QVERIFY2(QFontDatabase::addApplicationFont(path) >= 0, qPrintable(path));
    QString sheet;
    // The line break keeps the end of one sheet from running into the start of the next. A missing
    // sheet adds nothing here and is reported by styleSheetPicturesExist.
    for (const QString &name : styleSheets)
        sheet += QLatin1Char('\n')
            + QString::fromUtf8(readResource(QStringLiteral(":/qss/stylesheet/%1.qss").arg(name)));
    // The handler is in place before the sheet is set, so a warning is caught whether Qt parses
    // the sheet at once or when the first widget is polished.
    previousHandler = qInstallMessageHandler(collectStyleWarnings);
    qApp->setStyleSheet(sheet);
}

// Qt drops a whole application sheet that does not parse, and says so only once.
void tst_Resources::applicationStyleSheetParses()
{
    QPushButton button;
    button.setObjectName(QStringLiteral("registerContentButton"));
    // Polishing applies the application sheet to the button without showing it, which brings out
    // any warning still pending.
    button.ensurePolished();
    QVERIFY2(styleWarnings.isEmpty(), qPrintable(styleWarnings.join(QLatin1Char('\n'))));
}

void tst_Resources::pictureButtonsShowOnlyTheirPicture_data()
{
    // The object name is what the sheet's selector goes by, and the picture is given relative to
    // :/images/.
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("register") << "registerContentButton"
                              << "btn_list_registration.png" << true;
    // The same button with the same name takes its picture from the disabled folder once it is
    // switched off.
    QTest::newRow("register disabled") << "registerContentButton"
                                       << "disabled/btn_list_registration.png" << false;
    QTest::newRow("login") << "buttonLogin"
                           << "btn_login.png" << true;
    QTest::newRow("login disabled") << "buttonLogin"
                                    << "disabled/btn_login.png" << false;
    QTest::newRow("logout") << "logoutBtn"
                            << "btn_top_logout.png" << true;
    QTest::newRow("setting save") << "buttonContentDefaultSave"
                                  << "btn_setting_save.png" << true;
    QTest::newRow("poster close") << "posterCloseButton"
                                  << "btn_dialog_close.png" << true;
    QTest::newRow("picture up") << "imageListUpButton"
                                << "btn_img_above.png" << true;
    QTest::newRow("editor save") << "contentEditSaveButton"
                                 << "btn_list_save.png" << true;
}

// The sheets draw the picture over the whole button and hide its text: a
// grab of the button is the picture itself, pixel for pixel, at either density.
void tst_Resources::pictureButtonsShowOnlyTheirPicture()
{
    QFETCH(QString, objectName);
    QFETCH(QString, picture);
    QFETCH(bool, enabled);
    // At a scale factor of 2 (the second run of this test) the double-density picture shows.
    const QString path = QStringLiteral(":/images/") + picture;
    const qreal scale = qApp->devicePixelRatio();
    // The twin is opened by its full name, so size() gives its real pixel count and the comparison
    // below works in device pixels.
    const QImage expected(scale > 1.5 ? atTwice(path) : path);
    QWidget window;
    // The window behind must paint nothing, or its colour would show through the transparent parts
    // of the picture and count as a difference.
    window.setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
    window.setAttribute(Qt::WA_TranslucentBackground);
    // The text is there to be hidden: if the sheet let it through, the grab would differ from the
    // picture.
    auto *button = new QPushButton(QStringLiteral("텍스트"), &window);
    button->setObjectName(objectName);
    button->setEnabled(enabled);
    // Widget sizes are in logical pixels. At a scale of 2 the login picture has 680 by 112 pixels,
    // so the button is 340 by 56 and its grab has 680 by 112 again.
    button->setFixedSize(expected.size() / scale);
    window.resize(button->size());
    const QImage shown = button->grab().toImage();
    // Must come before largestDifference, which expects two pictures of one size.
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(largestDifference(shown, expected), 0);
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
    // A sheet that is missing from the resources reads as empty and fails here.
    QVERIFY2(!text.trimmed().isEmpty(), qPrintable(sheet));
    // A rule left open would swallow the rules after it; unequal counts show that without a full
    // parser.
    QCOMPARE(text.count(QLatin1Char('{')), text.count(QLatin1Char('}')));

    // Blanks inside the brackets are left out of the capture, quotation marks are not. A quoted
    // path therefore starts with the quote and fails the check for :/ below.
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*([^)\s]+)\s*\))"));
    auto it = url.globalMatch(text);
    while (it.hasNext()) {
        const QString path = it.next().captured(1);
        // Pictures must come from the resources; a path on disk would depend on where the program
        // runs.
        QVERIFY2(path.startsWith(QLatin1String(":/")), qPrintable(path));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY2(QFile::exists(atTwice(path)), qPrintable(atTwice(path)));
    }
}

void tst_Resources::namedPicturesHaveTheirSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // Sizes at single density, without folder or suffix. The data function adds both, and the test
    // doubles the size for the twin.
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
    // A missing picture loads as a null image of size 0 by 0, so it fails here without a check of
    // its own. btn_login must have 340 by 56 pixels and its twin 680 by 112.
    QCOMPARE(QImage(path).size(), size);
    QCOMPARE(QImage(atTwice(path)).size(), size * 2);
}

void tst_Resources::roundPicturesAreClearOutsideTheirDisc_data()
{
    QTest::addColumn<QString>("path");
    const QString user = QStringLiteral(":/images/icon_user.png");
    QTest::newRow("icon_user") << user;
    QTest::newRow("icon_user@2x") << atTwice(user);
}

// A disc drawn on a light header must not bring a faint square of its own: every pixel
// more than a pixel outside the disc is fully transparent.
void tst_Resources::roundPicturesAreClearOutsideTheirDisc()
{
    QFETCH(QString, path);
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    QVERIFY(image.hasAlphaChannel());
    // The disc is taken to fill a square picture, so half the width is both its radius and its
    // centre on either axis.
    const double radius = image.width() / 2.0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Distances run from the middle of a pixel, hence the 0.5. With 24 pixels the radius
            // is 12 and the limit 13: the corner pixel lies about 16.3 from the centre and is
            // checked, while pixel 12,0 lies about 11.5 away and is passed over. The extra pixel
            // leaves room for the smoothed edge.
            if (std::hypot(x + 0.5 - radius, y + 0.5 - radius) <= radius + 1.0)
                continue;
            ++outside;
            QVERIFY2(qAlpha(image.pixel(x, y)) == 0,
                qPrintable(QStringLiteral("pixel %1,%2 alpha %3")
                               .arg(x)
                               .arg(y)
                               .arg(qAlpha(image.pixel(x, y)))));
        }
    }
    // Without this, a picture in which no pixel lies outside the limit would pass with nothing
    // checked.
    QVERIFY(outside > 0);
}

void tst_Resources::buttonStatesDiffer_data()
{
    QTest::addColumn<QString>("name");
    // The disabled folder decides which buttons are tested: a picture there requires a normal one
    // of the same name.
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
        const QString path = QStringLiteral(":/images/") + QLatin1String(folder) + name;
        // A check box or an arrow has no hover or pressed picture of its own
        // (a sheet naming one that is missing fails styleSheetPicturesExist).
        const bool optional = *folder == 'h' || *folder == 'p';
        // The normal and the disabled picture are not optional, so a missing one of these goes on
        // to fail at the null check.
        if (optional && !QFile::exists(path))
            continue;
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(QLatin1String(folder) + name));
        // Each picture is compared with all the states before it, not just the last, so four
        // states make six comparisons. Equal sizes keep a button from changing its extent when its
        // state changes.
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
        // size() comes from the header of the file; the read below shows that the drawing can
        // really be rendered.
        QCOMPARE(reader.size(), QSize(45, 30));
        QVERIFY2(!reader.read().isNull(), qPrintable(path));
    }
    for (const QString &path : { QStringLiteral(":/images/ajax-loader.gif"),
             QStringLiteral(":/images/ajax-loader@2x.gif") }) {
        QMovie movie(path);
        QVERIFY2(movie.isValid(), qPrintable(path));
        // A still picture saved as a GIF would be valid too, but has a single frame.
        QVERIFY(movie.frameCount() > 1);
    }
    // One icon file holds several pictures; these sides must be among them and others may be.
    const QList<QSize> iconSizes = QIcon(QStringLiteral(":/icon/project.ico")).availableSizes();
    for (const int side : { 16, 32, 48, 256 })
        QVERIFY2(iconSizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
}

void tst_Resources::everyPictureHasItsTwin_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator it(QStringLiteral(":/images"), { "*.png", "*.gif" }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The twins themselves are left out, or each would be asked for a twin of its own.
        if (!path.contains(QLatin1String("@2x")))
            QTest::newRow(qPrintable(path)) << path;
    }
}

// Every bitmap picture, wherever the program shows it, has a twin of twice
// its size for a scale factor of 2.
void tst_Resources::everyPictureHasItsTwin()
{
    QFETCH(QString, path);
    // The reader gets the size without decoding the whole picture, and the size is invalid when
    // the file cannot be read. A plain picture of 64 by 30 needs a twin of 128 by 60.
    const QSize plain = QImageReader(path).size();
    QVERIFY(plain.isValid());
    QVERIFY2(QFile::exists(atTwice(path)), qPrintable(atTwice(path)));
    QCOMPARE(QImageReader(atTwice(path)).size(), plain * 2);
}

void tst_Resources::programLoadsPicturesThroughTheirTwin_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("source");
    const QRegularExpression &named = namedPicture();
    // Unlike the list for the Korean characters this one has the agent and leaves out the sheets,
    // whose pictures styleSheetPicturesExist checks.
    const QStringList folders = { "app", "base", "data", "frame", "site", "update", "editor",
        "compose", "shell", "handler", "agent" };
    for (const QString &folder : folders) {
        QDirIterator it(QStringLiteral(PAXENDO_SOURCE_DIR "/") + folder, { "*.cpp" }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.size() > maxSourceSize || !file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const QString &line : text.split(QLatin1Char('\n'))) {
                const QRegularExpressionMatch match = named.match(line);
                // A line that names the twin needs no row. The others carry the whole source
                // along, since the twin may be named on another line of the file; the row's name
                // gives folder, file and picture.
                if (match.hasMatch() && !match.captured(1).endsWith(QLatin1String("@2x")))
                    QTest::newRow(
                        qPrintable(folder + QLatin1Char('/') + QFileInfo(file.fileName()).fileName()
                            + QLatin1Char(' ') + match.captured(1)))
                        << line.trimmed() << text;
            }
        }
    }
}

// A picture named in the program's code goes through a loader that takes its
// twin at scale 2 (an icon, setButtonImage, sharpPixmap), or the code names
// the twin itself and chooses; QPixmap, QImage or QMovie of the plain file
// alone would show it doubled and blurred.
void tst_Resources::programLoadsPicturesThroughTheirTwin()
{
    QFETCH(QString, line);
    QFETCH(QString, source);
    // The bracket belongs to the pattern, so a call or construction must stand on the line; a mere
    // mention of the type is not enough.
    static const QRegularExpression loader(
        QStringLiteral(R"(\b(sharpPixmap|setButtonImage|QIcon)\()"));
    const QRegularExpression &named = namedPicture();
    const QRegularExpressionMatch match = named.match(line);
    const QString twin
        = QStringLiteral("\":/images/%1@2x.%2\"").arg(match.captured(1), match.captured(2));
    QVERIFY2(loader.match(line).hasMatch() || source.contains(twin), qPrintable(line));
}

void tst_Resources::fontsDeclareTheSubsetFamily_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("style");
    for (const QString &path : fontPaths) {
        // Splitting NotoSansCJKkr-Medium-web.ttf at the hyphens gives Medium as part 1. A hyphen
        // earlier in the path would shift the parts.
        const QString style = path.section(QLatin1Char('-'), 1, 1);
        QTest::newRow(qPrintable(style)) << path << style;
    }
}

void tst_Resources::fontsDeclareTheSubsetFamily()
{
    QFETCH(QString, path);
    QFETCH(QString, style);
    const QByteArray data = readResource(path);
    // Built straight from the bytes, the font is this very file; going through the font database
    // could bring in another face of the family.
    const QRawFont font(data, 16);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), QStringLiteral("WebSubsetFont"));
    QCOMPARE(font.styleName(), style);

    QString missing;
    // All 11172 composed syllables are required, not just those in the program, because a user may
    // type any of them.
    for (char16_t c = 0xAC00; c <= 0xD7A3; ++c)
        if (!font.supportsCharacter(QChar(c)))
            missing += QChar(c);
    // Adds what lies outside the syllables, such as single letters and punctuation used in the
    // program's texts.
    for (const char16_t c : koreanCharactersOfTheProgram())
        if (!font.supportsCharacter(QChar(c)))
            missing += QChar(c);
    // The printable ASCII characters from the blank to the tilde; 0x7F is a control character and
    // stays out.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (!font.supportsCharacter(QChar(c)))
            missing += QChar(c);
    // The missing characters are collected first, so one failure shows them all.
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void tst_Resources::weightsPickTheirFace_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("weightClass");
    // Qt's weight constants need not have the numbers a font file uses, so each row gives both.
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
    // QFontInfo reports the font really chosen, so a silent substitute is noticed before its
    // weight is read.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("WebSubsetFont"));
    const QByteArray os2 = QRawFont::fromFont(font).fontTable("OS/2");
    QVERIFY(os2.size() > 6);
    // The weight class is a big-endian number in bytes 4 and 5 of the table. Bold is 700, stored
    // as 2 and 188: 2 * 256 + 188. The cast is needed because char may be signed and 188 would
    // turn negative. The size check above also catches a font without the table.
    QCOMPARE(quint8(os2.at(4)) * 256 + quint8(os2.at(5)), weightClass);
}

void tst_Resources::applicationIconsHaveTheirSizes()
{
    // These icons are read from the source folder, not from the compiled resources; they are the
    // ones meant for the desktop's icon theme.
    const QString root = QStringLiteral(PAXENDO_SOURCE_DIR "/resources/icons/hicolor/");
    for (const int side : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const QString path = root + QStringLiteral("%1x%1/apps/com.paxendo.stowline.png").arg(side);
        QCOMPARE(QImage(path).size(), QSize(side, side));
    }
    QImageReader svg(root + QStringLiteral("scalable/apps/com.paxendo.stowline.svg"));
    QCOMPARE(svg.size(), QSize(256, 256));
    QVERIFY(!svg.read().isNull());
}

// The macro creates the QApplication that qApp, the style sheet and the widgets of these cases
// need.
QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
