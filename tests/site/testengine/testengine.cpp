/*
 * Carries out the calls made on the test engine and notes them in m_calls as text, in the order
 * received.
 */
#include "tests/site/testengine/testengine.h"

int TestEngine::add(int first, qint64 second)
{
    m_calls.append(QStringLiteral("add"));
    // Added in 64 bits, then narrowed to int.
    return int(first + second);
}

// Being const, this overload leaves no entry in m_calls; the one with a single argument does.
QString TestEngine::join(const QString &first, const QString &second) const
{
    return first + QLatin1Char('+') + second;
}

void TestEngine::join(const QString &only)
{
    m_calls.append(QStringLiteral("join:") + only);
}

void TestEngine::UpLoadInit()
{
    m_calls.append(QStringLiteral("init"));
}

void TestEngine::UpLoadInfo(const QString &item)
{
    m_calls.append(QStringLiteral("info:") + item);
}

void TestEngine::UpLoadEnd(const QString &userId, const QString &key)
{
    m_calls.append(QStringLiteral("end:") + userId + QLatin1Char(',') + key);
}
