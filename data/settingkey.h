#pragma once

#include <QSettings>
#include <QVariant>

// One key of the per-user settings store: its name and the value it reads as
// when absent. The default is a function because some defaults depend on the
// user (the download folder). Reading without a store opens the default
// QSettings for the one value, as the components of the programs do.
template <typename T> struct SettingKey {
    const char *name;
    T (*absentValue)();

    T read(const QSettings &store) const
    {
        return store.value(QLatin1String(name), QVariant::fromValue(absentValue()))
            .template value<T>();
    }
    void write(QSettings &store, const T &value) const
    {
        store.setValue(QLatin1String(name), QVariant::fromValue(value));
    }
    T read() const { return read(QSettings()); }
    void write(const T &value) const
    {
        QSettings store;
        write(store, value);
    }
};
