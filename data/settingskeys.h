#pragma once

#include "data/settingkey.h"

#include <QByteArray>
#include <QString>

// Every key of the settings store that both programs share, with its default.
// All keys sit at the top level of the store; nothing is ever deleted.
namespace SettingsKeys {

// Login view.
extern const SettingKey<int> siteSelect; // site row chosen in the login view
extern const SettingKey<QString> userId; // remembered id, as typed (without site code)
extern const SettingKey<QString>
    userPw; // remembered password in cipher form; see rememberedPassword()
extern const SettingKey<bool> autoLogin;
extern const SettingKey<bool> userIdMemorys; // remember site, id and password

// Update check (read by both programs, written only by the updater).
extern const SettingKey<QString>
    beta; // "Y" in any letter case selects the beta channel; see isBetaChannel()
extern const SettingKey<int> updateVersion; // update level already applied

// Upload view and default setup view.
extern const SettingKey<QString> defaultDirectory; // last folder of the file and folder choosers
// "main_cate" and "sub_cate" read differently in two places: the default setup
// view shows an absent value as empty (its box then shows its first entry),
// while a new entry falls back to a real category.
extern const SettingKey<QString> mainCate;
extern const SettingKey<QString> mainCateOfNewEntry;
extern const SettingKey<QString> subCate;
extern const SettingKey<QString> subCateOfNewEntry;
extern const SettingKey<int> titleColor; // colour item index
extern const SettingKey<bool> titleBold;
extern const SettingKey<bool> isAdult;
extern const SettingKey<QString> titleHeader; // put before every new entry's title
extern const SettingKey<QString> titleFooter; // put after every new entry's title
extern const SettingKey<bool> snapCheck; // extract snapshots for new entries
extern const SettingKey<int> snapPreCount; // snapshots per new entry
extern const SettingKey<bool> contentHeaderCheck;
extern const SettingKey<bool> contentFooterCheck;
extern const SettingKey<QString> contentHeader; // HTML, stored without "<p><br></p>"
extern const SettingKey<QString> contentFooter; // HTML, stored without "<p><br></p>"

// Detail editor and picture dialogs.
extern const SettingKey<int> snapCount; // snapshot count shown in the detail editor
extern const SettingKey<QString> imagePath; // last folder of the picture chooser
extern const SettingKey<int> snapNumber; // counter of snapshot extraction runs

// Upload agent.
extern const SettingKey<int> uploadParallelFiles; // files sent at once (at least 1)
extern const SettingKey<int> uploadBandwidthKiB; // KiB/s over all files; 0: no limit
extern const SettingKey<QByteArray> agentWindowGeometry; // the progress window's last place

} // namespace SettingsKeys

// Names the store of both programs (organisation, application, native format)
// on the application object; every default-constructed QSettings then opens it.
void initSettingsStore();

// Whether the stored update channel is the beta one.
bool isBetaChannel();

// The remembered password, decrypted with the configured cipher key; empty
// when none is stored or it was written with another key or is damaged.
QString rememberedPassword();
void storeRememberedPassword(const QString &password);
