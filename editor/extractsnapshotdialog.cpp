#include "editor/extractsnapshotdialog.h"

#include "base/childprocess.h"
#include "base/utilities.h"
#include "data/settingskeys.h"
#include "editor/editorlog.h"
#include "frame/busyindicator.h"
#include "frame/compositing.h"
#include "frame/dialogplacement.h"
#include "resources/paxendoresources.h"
#include "site/wwcontrolfactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>

namespace {

// Whether a dialog of this program run has emptied the working folders.
std::atomic_bool foldersEmptied { false };

// An answer longer than this is not the extractor's JSON.
constexpr int maxAnswerSize = 64 * 1024;
// The pause after deleting the file the answer names, as the extractor expects.
constexpr unsigned long pauseAfterDelete = 100;
// How long a killed extractor may take to be reaped.
constexpr int killWait = 5000;

#ifdef Q_OS_WIN
const QString extractorName = QStringLiteral("Tordexa.exe");
constexpr Qt::CaseSensitivity pathCase = Qt::CaseInsensitive;
#else
const QString extractorName = QStringLiteral("Tordexa");
constexpr Qt::CaseSensitivity pathCase = Qt::CaseSensitive;
#endif

QString joined(const QString &folder, const QString &name)
{
    return QStringLiteral("%1/%2").arg(folder, name);
}

QString withBackslashes(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString withSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A working folder ready for use: created when missing, emptied by the first
// dialog of the program run.
QString prepareRoot(const QString &path)
{
    if (!QDir(path).exists())
        QDir().mkpath(path);
    else if (!foldersEmptied.load())
        clearFolder(path);
    return path;
}

bool liesInside(const QString &path, const QString &folder)
{
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return cleaned.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'), pathCase);
}

// The "image" member of the extractor's answer, empty when the answer is
// not a JSON object or has no such string.
QString answerImage(const QByteArray &output)
{
    if (output.size() > maxAnswerSize)
        return QString();
    QJsonParseError error;
    const QJsonDocument answer
        = QJsonDocument::fromJson(QString::fromLocal8Bit(output).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QString();
    return answer.object().value(QLatin1String("image")).toString();
}

} // namespace

ExtractSnapshotDialog::ExtractSnapshotDialog(
    QSharedPointer<CONTENT_DATA> entry, int count, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_entry(std::move(entry))
    , m_count(count)
    , m_extractorPath(joined(QCoreApplication::applicationDirPath(), extractorName))
{
    initPaxendoResources();
    // Only the animation shows where a compositing manager lets the desktop
    // through; without one the transparent parts would be drawn black, so
    // the dialog is a plain white panel instead.
    if (compositingManagerRuns()) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::white);
        setPalette(colours);
        setAutoFillBackground(true);
    }
    buildForm();
    DialogPlacement::placeAtEveryShow(this);
    m_indicator->start();

    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!QDir(base).exists())
        QDir().mkpath(base);
    m_shotRoot = prepareRoot(joined(base, QStringLiteral("shot")));
    m_stempRoot = prepareRoot(joined(base, QStringLiteral("stemp")));
    connect(&m_watcher, &QFutureWatcher<void>::finished, this,
        &ExtractSnapshotDialog::onSnapshotFinished);
    foldersEmptied.store(true);
}

ExtractSnapshotDialog::~ExtractSnapshotDialog()
{
    // The worker uses the dialog's members until it ends.
    m_watcher.waitForFinished();
}

void ExtractSnapshotDialog::buildForm()
{
    resize(94, 76);
    setMaximumSize(94, 94);
    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_loadingLabel = new QLabel(this);
    m_loadingLabel->setObjectName(QStringLiteral("loadingLabel"));
    m_loadingLabel->setFixedSize(36, 36);
    gridLayout->addWidget(m_loadingLabel, 0, 0, Qt::AlignCenter);
    // The animation at its own size, in the middle of the label.
    m_indicator = new BusyIndicator(m_loadingLabel);
}

int ExtractSnapshotDialog::exec()
{
    m_working = true;
    m_watcher.setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), this, &ExtractSnapshotDialog::runExtraction));
    return QDialog::exec();
}

void ExtractSnapshotDialog::reject()
{
    // Escape and the window's close come here; the worker and the uploads
    // still need the dialog.
    if (m_working)
        return;
    QDialog::reject();
}

void ExtractSnapshotDialog::runExtraction()
{
    QMutexLocker lock(&m_mutex);
    QSettings store;
    const int run = SettingsKeys::snapNumber.read(store) + 1;
    SettingsKeys::snapNumber.write(store, run);
    store.sync();

    const QString pictureFolder = joined(m_shotRoot, QString::number(run));
    const QString tempFolder = joined(m_stempRoot, QString::number(run));
    QDir().mkpath(pictureFolder);
    QDir().mkpath(tempFolder);
    bool anyVideo = false;
    for (int i = 0; i < m_entry->files.size(); ++i) {
        const QString video = m_entry->files.path(i);
        if (!isVideoFile(video))
            continue;
        anyVideo = true;
        extractVideo(video, pictureFolder, tempFolder);
    }
    if (!anyVideo)
        m_problems.append(QStringLiteral("동영상 파일이 없습니다."));
}

void ExtractSnapshotDialog::extractVideo(
    const QString &video, const QString &pictureFolder, const QString &tempFolder)
{
    ChildProcess extractor;
    extractor.setStandardErrorFile(QProcess::nullDevice());
    extractor.start(m_extractorPath,
        { QStringLiteral("1"), QString::number(m_count), withBackslashes(pictureFolder),
            withBackslashes(tempFolder), withBackslashes(QFileInfo(video).absoluteFilePath()) });
    const QString name = QFileInfo(video).fileName();
    if (!extractor.waitForFinished(m_timeLimit)) {
        if (extractor.state() != QProcess::NotRunning) {
            qCWarning(lcEditor) << "snapshot extractor killed after" << m_timeLimit
                                << "ms:" << video;
            extractor.kill();
            extractor.waitForFinished(killWait);
            m_problems.append(QStringLiteral("%1: %2초 안에 사진을 만들지 못했습니다.")
                                  .arg(name)
                                  .arg(m_timeLimit / 1000));
        } else {
            m_problems.append(QStringLiteral("%1: 사진 추출 프로그램을 시작할 수 없습니다 (%2).")
                                  .arg(name, QDir::toNativeSeparators(m_extractorPath)));
        }
        return;
    }
    const QString image = answerImage(extractor.readAllStandardOutput());
    if (image.isEmpty()) {
        m_problems.append(
            QStringLiteral("%1: 동영상을 읽을 수 없습니다 (손상되었거나 지원하지 않는 형식).")
                .arg(name));
        return;
    }
    removeAnswerImage(withSlashes(image), pictureFolder, tempFolder);
    QThread::msleep(pauseAfterDelete);
    if (collectPictures(pictureFolder, tempFolder) == 0)
        m_problems.append(QStringLiteral("%1: 사진이 나오지 않았습니다.").arg(name));
}

void ExtractSnapshotDialog::removeAnswerImage(
    const QString &image, const QString &pictureFolder, const QString &tempFolder) const
{
    // The answer comes from another program: it may name only a file of
    // this run, never any other file of the user.
    if (!liesInside(image, pictureFolder) && !liesInside(image, tempFolder)) {
        qCWarning(lcEditor) << "snapshot extractor named a file outside its folders, kept:"
                            << image;
        return;
    }
    QFile::remove(image);
}

int ExtractSnapshotDialog::collectPictures(const QString &pictureFolder, const QString &tempFolder)
{
    const QDir temp(tempFolder);
    if (!temp.exists())
        return 0;
    int moved = 0;
    const QFileInfoList entries = temp.entryInfoList(
        QDir::NoDotAndDotDot | QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::System,
        QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || !entry.suffix().contains(QLatin1String("jpg"), Qt::CaseInsensitive))
            continue;
        const QString target = joined(pictureFolder, entry.fileName());
        if (QFile::rename(entry.absoluteFilePath(), target)) {
            m_pictures.append(target);
            ++moved;
        }
    }
    return moved;
}

void ExtractSnapshotDialog::onSnapshotFinished()
{
    QStringList pictures;
    {
        QMutexLocker lock(&m_mutex);
        pictures = m_pictures;
    }
    if (!pictures.isEmpty()) {
        const QSharedPointer<IWWControl> control = wwControlFactory::instance()->defaultControl();
        int refused = 0;
        for (const QString &picture : qAsConst(pictures)) {
            m_imageTags.append(control->uploadImage(picture));
            refused += m_imageTags.last().isEmpty();
        }
        if (refused)
            m_problems.append(
                QStringLiteral("사진 %1장을 사이트에 올리지 못했습니다.").arg(refused));
    }
    m_working = false;
    accept();
}
