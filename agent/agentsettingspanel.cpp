/*
 * Builds a row of two number boxes and a button, takes the boxes' starting values from the
 * scheduler's options and from then on pushes each change back. A valueChanged signal leads to an
 * apply method, which sets the scheduler first and then writes the same number to the settings
 * store. The scheduler is held as a plain pointer and never deleted here, so it has to be non-null
 * and to outlive the row's use.
 */
#include "agent/agentsettingspanel.h"

#include "agent/agentlog.h"
#include "agent/uploadscheduler.h"
#include "data/settingskeys.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>

namespace {

QSpinBox *spinBox(const char *objectName, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(objectName));
    // The range comes before the value: a new QSpinBox spans 0 to 99 and clamps, so 2048 set first
    // would end up as 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    // Applied when the seller is done typing (Enter, leaving the box) or
    // steps with the arrows, not at every digit typed.
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

AgentSettingsPanel::AgentSettingsPanel(UploadScheduler *scheduler, QWidget *parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("settingsPanel"));
    const UploadScheduler::Options &options = scheduler->options();
    m_parallel = spinBox("parallelFilesBox", 1, maxParallelFiles,
        qBound(1, options.parallelFiles, maxParallelFiles));
    // Bounded while still 64-bit, so the cast to int cannot cut off high bits: 2097152 bytes per
    // second shows as 2048.
    m_bandwidth = spinBox("bandwidthBox", 0, maxBandwidthKiB,
        int(qBound<qint64>(0, options.bytesPerSecond / 1024, maxBandwidthKiB)));
    m_bandwidth->setSuffix(QStringLiteral(" KiB/s"));
    // Shown in place of the number while the box is at its minimum, 0.
    m_bandwidth->setSpecialValueText(QStringLiteral("제한 없음"));
    m_bandwidth->setSingleStep(256);
    auto *openLogs = new QPushButton(QStringLiteral("로그 폴더 열기"));
    openLogs->setObjectName(QStringLiteral("openLogFolderButton"));
    openLogs->setCursor(Qt::PointingHandCursor);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 8, 20, 8);
    auto *parallelLabel = new QLabel(QStringLiteral("동시 업로드 수"));
    parallelLabel->setBuddy(m_parallel);
    auto *bandwidthLabel = new QLabel(QStringLiteral("속도 제한"));
    bandwidthLabel->setBuddy(m_bandwidth);
    layout->addWidget(parallelLabel);
    layout->addWidget(m_parallel);
    layout->addSpacing(16);
    layout->addWidget(bandwidthLabel);
    layout->addWidget(m_bandwidth);
    layout->addStretch(1);
    layout->addWidget(openLogs);

    // Connected only after the starting values are in, so building the row writes nothing to the
    // settings.
    connect(m_parallel, qOverload<int>(&QSpinBox::valueChanged), this,
        &AgentSettingsPanel::applyParallelFiles);
    connect(m_bandwidth, qOverload<int>(&QSpinBox::valueChanged), this,
        &AgentSettingsPanel::applyBandwidth);
    connect(openLogs, &QPushButton::clicked, this, [] {
        AgentLog::ensureFolder();
        QDesktopServices::openUrl(QUrl::fromLocalFile(AgentLog::folder()));
    });
}

void AgentSettingsPanel::applyParallelFiles(int count)
{
    m_scheduler->setParallelFiles(count);
    SettingsKeys::uploadParallelFiles.write(count);
}

void AgentSettingsPanel::applyBandwidth(int kib)
{
    // Back from KiB to bytes: one arrow step of 256 adds 262144 bytes per second.
    m_scheduler->setBandwidthLimit(qint64(kib) * 1024);
    SettingsKeys::uploadBandwidthKiB.write(kib);
}
