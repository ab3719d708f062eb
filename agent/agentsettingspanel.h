#pragma once

#include <QWidget>

class QSpinBox;
class UploadScheduler;

// The row of the progress window with what a seller may change while the
// agent runs: how many files go at once (동시 업로드 수) and the limit of
// their total rate (속도 제한; one file alone gets all of it). A change
// applies to the scheduler at once, files under way included, and is kept
// in the settings store for the next start. The row also opens the folder
// of the agent's log (로그 폴더 열기), for a seller asked to send it.
class AgentSettingsPanel : public QWidget {
    Q_OBJECT

public:
    explicit AgentSettingsPanel(UploadScheduler *scheduler, QWidget *parent = nullptr);

    static constexpr int maxParallelFiles = 8;
    static constexpr int maxBandwidthKiB = 1024 * 1024;

private:
    void applyParallelFiles(int count);
    void applyBandwidth(int kib);

    UploadScheduler *m_scheduler;
    QSpinBox *m_parallel = nullptr;
    QSpinBox *m_bandwidth = nullptr;
};
