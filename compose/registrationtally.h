#pragma once

#include <QString>
#include <QStringList>

// What one run of the registration sequence did: how many entries the site
// took and the titles of those it did not. The closing message comes from
// here, so a run with a failure never ends in the completion message. It
// knows nothing of the list's rows.
class RegistrationTally {
public:
    // Forgets the previous run.
    void start();
    void registered() { ++m_registered; }
    void notRegistered(const QString &title) { m_notRegistered.append(title); }

    bool anyTried() const { return m_registered > 0 || !m_notRegistered.isEmpty(); }
    int registeredCount() const { return m_registered; }
    QStringList notRegisteredTitles() const { return m_notRegistered; }

    // The completion message when every tried entry was registered; otherwise
    // how many were and the titles of the others, one a line.
    QString closingMessage() const;

private:
    int m_registered = 0;
    QStringList m_notRegistered;
};
