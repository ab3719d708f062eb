#pragma once

#include "data/contentdata.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QMutex>
#include <QSharedPointer>
#include <QStringList>

class BusyIndicator;
class QLabel;

// Takes still pictures from the videos of a content entry with the outside
// extractor, uploads them to the site's picture host and hands back one
// picture tag per picture, in video order. A small frameless window that
// shows only a loading animation and closes itself when done; while its
// worker runs, Escape and closing the window are ignored.
class ExtractSnapshotDialog : public QDialog {
    Q_OBJECT

public:
    // How long one video may take before its extractor is killed.
    static constexpr int defaultTimeLimit = 30000;

    ExtractSnapshotDialog(QSharedPointer<CONTENT_DATA> entry, int count, QWidget *parent = nullptr);
    ~ExtractSnapshotDialog() override;

    // One picture tag per picture found, an empty one for a failed upload;
    // empty until the work is done.
    QStringList imageTags() const { return m_imageTags; }
    // Why pictures are missing, one reason a line ("a.mp4: ..."): no video,
    // an extractor that failed or took too long, a picture the site did not
    // take. Empty when every video gave its pictures.
    QString problems() const { return m_problems.join(QLatin1Char('\n')); }

    // The extractor, "Tordexa" in the program's folder unless set.
    QString extractorPath() const { return m_extractorPath; }
    void setExtractorPath(const QString &path) { m_extractorPath = path; }
    int timeLimit() const { return m_timeLimit; }
    void setTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }

    // The working folders: one sub-folder per run with the final pictures,
    // and one per run handed to the extractor as its temporary folder.
    QString shotRoot() const { return m_shotRoot; }
    QString stempRoot() const { return m_stempRoot; }

public slots:
    // Starts the worker and runs the dialog modally; accepted when done.
    int exec() override;
    // Uploads the pictures the worker found, then accepts.
    void onSnapshotFinished();
    void reject() override;

private:
    void buildForm();
    // Runs on the global thread pool, holding m_mutex throughout.
    void runExtraction();
    void extractVideo(
        const QString &video, const QString &pictureFolder, const QString &tempFolder);
    void removeAnswerImage(
        const QString &image, const QString &pictureFolder, const QString &tempFolder) const;
    // The number of pictures moved.
    int collectPictures(const QString &pictureFolder, const QString &tempFolder);

    QLabel *m_loadingLabel = nullptr;
    BusyIndicator *m_indicator = nullptr;
    QSharedPointer<CONTENT_DATA> m_entry;
    int m_count;
    QString m_shotRoot;
    QString m_stempRoot;
    QString m_extractorPath;
    int m_timeLimit = defaultTimeLimit;
    QFutureWatcher<void> m_watcher;
    QMutex m_mutex;
    bool m_working = false;
    QStringList m_pictures;
    QStringList m_imageTags;
    QStringList m_problems; // written by the worker, then by onSnapshotFinished
};
