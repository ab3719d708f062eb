#pragma once

#include <QByteArray>
#include <QString>

// Writes a file of the test trees, making its folders; false when it fails.
bool writeTestFile(const QString &path, const QByteArray &bytes = "data");
