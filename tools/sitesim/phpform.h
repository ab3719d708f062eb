#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace sitesim {

// A form body read the way the site's server reads it: "+" is a space,
// "%xx" a byte, bytes are UTF-8. Keys keep their order and repetitions.
class PhpForm {
public:
    explicit PhpForm(const QByteArray &body);

    bool has(const QString &key) const;
    // The first value of the key, or "".
    QString value(const QString &key) const;
    // Every value of the key, in order.
    QStringList values(const QString &key) const;

private:
    QList<QPair<QString, QString>> m_fields;
};

} // namespace sitesim
